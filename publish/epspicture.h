#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Pictures for latex with dvips, which places only EPS. A PNG or JPEG picture is wrapped
// as EPS here: the JPEG's data as they are, for PostScript's DCT decoder; a PNG's pixels
// decoded and deflated again, laid on white where they are transparent. A PDF picture is
// converted by Ghostscript's eps2write (its first page, as graphicx takes it). The EPS
// goes beside the picture under the same name, where graphicx looks first for a name
// without an extension.
class EpsPicture
{
public:
    // Pictures larger than this are not read.
    static constexpr qint64 MaxBytes = 64 * 1024 * 1024;

    // Whether the picture at path is one of the formats dvips cannot place.
    static bool NeedsConversion(const QString &path);
    // "dir/aImage001.eps" for "dir/aImage001.png".
    static QString EpsFor(const QString &path);
    // Why the picture at path cannot be turned into EPS, in German; empty when it can.
    // For a PDF only its signature is looked at: Ghostscript decides the rest.
    static QString Problem(const QString &path);
    // The EPS of a PNG or JPEG picture; empty with the German reason in *reason.
    static QByteArray FromImage(const QByteArray &data, QString *reason = nullptr);
    // Ghostscript's arguments that write the first page of pdf as EPS into eps.
    static QStringList PdfArguments(const QString &pdf, const QString &eps);
    // The other way, for web pages: Ghostscript's arguments that draw an EPS or the first
    // page of a PDF as PNG, cut to the drawing, at about screen size.
    static QStringList PngArguments(const QString &picture, const QString &png);
    // Whether data is an EPS with a bounding box (what Ghostscript wrote).
    static bool IsEps(const QByteArray &data);
};
