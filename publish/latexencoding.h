#pragma once

#include "util/textfile.h"

// The encoding in which a LaTeX document made from a collection is written, decided on
// the header that opens it (a book or worksheet header, else the root's wrapper
// preamble): UTF-8 when the header carries a UTF-8 mark, loads inputenc with "utf8",
// or loads no inputenc at all and is valid UTF-8 (LaTeX's own default since 2018);
// Windows-1252 when inputenc gets "latin1", "ansinew" or "cp1252". Any other case
// keeps the header's own encoding. Task text goes into the document in this encoding,
// so the document is one encoding throughout whatever each file was written in.
TextEncoding LatexEncoding(const TextLines &header);

// The option given to inputenc in the lines (the last one loaded), or an empty string
// when none is loaded. Commented text does not count.
QString InputencOption(const QStringList &lines);

// The LaTeX encoding of a collection by the preamble of its root's UebAufg.tex;
// Windows-1252 when there is none. What a source of plain ASCII is saved in, so that an
// umlaut typed into it reaches LaTeX as LaTeX reads it. Never a mark.
TextEncoding CollectionLatexEncoding(const QString &rootDir);
