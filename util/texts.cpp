/*
 * Words the program's German messages, questions, titles and status lines around the values a
 * caller passes in. The functions keep nothing between calls, show nothing and test no file: they
 * return a string, and a promise in it, such as that nothing was written, is true only if the
 * caller's work makes it so. Values go in by concatenation or by QString::arg. Where arg calls are
 * chained, the earlier ones insert numbers and text comes last, because a later arg would also
 * replace a marker inside text already inserted. ShortList and outputKind hold wording that
 * several messages share.
 */
#include "util/texts.h"

#include <QStringList>

namespace Texts {

QString NoSectionForPc(const QString &pcName)
{
    return QStringLiteral("Für den PC ") + pcName
        + QStringLiteral(" gibt es keine Voreinstellungen in der ini-Datei.");
}

QString OfferSettingsFile()
{
    return QStringLiteral("Sie haben entweder gar keine Datei Zettora.ini") + LfCr
        + QStringLiteral("oder diese enthält keinen Abschnitt für diesen PC.") + LfCr + LfCr
        + QStringLiteral("Soll Zettora eine für Ihr System passende Datei anlegen?");
}

QString SettingsNotWritten(const QString &reason)
{
    return QStringLiteral("Zettora.ini konnte nicht geschrieben werden:") + CrLf + reason;
}

QString SaveOrDiscardChanges(const QString &fileName)
{
    return fileName + QStringLiteral(" wurde geändert.") + CrLf
        + QStringLiteral("Sollen die Änderungen gespeichert werden?");
}

QString CannotReadFile(const QString &path, const QString &reason)
{
    return QStringLiteral("Die Datei ") + path + QStringLiteral(" kann nicht gelesen werden:")
        + CrLf + reason;
}

QString CannotWriteFile(const QString &path, const QString &reason)
{
    return QStringLiteral("Die Datei ") + path + QStringLiteral(" kann nicht geschrieben werden:")
        + CrLf + reason;
}

// Says that nothing was written at all, so it fits only a check that ran over the paths before the
// first write. The paths stand one to a line, with no cap on their number.
QString WritesRefused(const QStringList &paths)
{
    return QStringLiteral("Es wurde nichts geschrieben. Diese Pfade führen über einen symbolischen Link aus "
                          "der Sammlung hinaus oder ins Leere:")
        + CrLf + paths.join(CrLf);
}

QString FileTooLarge(qint64 size, qint64 limit)
{
    // Rounds up, so a file just over a limit of whole MB never reads as equal to it: with
    // MaxSourceSize as limit, 16777217 bytes give 17 MB against 16 MB, where plain division would
    // show 16 twice.
    const auto mb = [](qint64 bytes) { return QString::number((bytes + 1024 * 1024 - 1) / (1024 * 1024)); };
    return QStringLiteral("Die Datei ist ") + mb(size) + QStringLiteral(" MB groß; der Editor öffnet nur Dateien bis ")
        + mb(limit) + QStringLiteral(" MB.");
}

// The invalid bytes named here are a case in which DecodesLosslessly (util/textfile.h) returns
// false: saving such a text would change bytes the user never touched.
QString SourceReadOnly(const QString &path)
{
    return QStringLiteral("Die Datei ") + path
        + QStringLiteral(" enthält Zeichen, die der Editor nicht unverändert zurückschreiben kann")
        + QStringLiteral(" (ungültige Bytes oder besondere Zeilentrenner).") + CrLf
        + QStringLiteral("Sie wird nur zum Lesen angezeigt und nicht gespeichert.");
}

QString BackupKept(const QString &backupPath)
{
    return QStringLiteral("Der alte Inhalt liegt in ") + backupPath + u'.';
}

// Promises an unchanged file, so it belongs to a failure before the first byte is written in
// place. SaveRecovery::begin supplies a reason of this kind; it stands in brackets inside the
// sentence, so a line break in it would split the message.
QString NoRecoveryCopy(const QString &reason)
{
    return QStringLiteral("Der alte Inhalt konnte nicht vorher gesichert werden (") + reason
        + QStringLiteral("); die Datei bleibt unverändert.");
}

// One entry of two lines: the path, then the old text's place, indented by four spaces so it is
// not taken for the next path. ReportUnfinishedSaves makes one per record and hands the list to
// UnfinishedSaves below.
QString UnfinishedSaveItem(const QString &path, const QString &oldTextFile)
{
    return path + CrLf + QStringLiteral("    alter Inhalt: ") + oldTextFile;
}

// Shares its name with the function in util/saverecovery.h that returns the records; this one only
// words them. Every item is listed without a cap, because ReportUnfinishedSaves then renames the
// markers and an entry left out would not be named at a later start.
QString UnfinishedSaves(const QStringList &items)
{
    return QStringLiteral("Zettora wurde beendet, während es diese Dateien schrieb. Sie können ")
        + QStringLiteral("halb geschrieben sein; ihr alter Inhalt ist erhalten:") + CrLf + CrLf
        + items.join(CrLf) + CrLf + CrLf
        + QStringLiteral("Prüfen Sie die Dateien und übernehmen Sie, wo nötig, den alten Inhalt.");
}

QString SectionNotReadable(const QString &section)
{
    return QStringLiteral("Der Abschnitt [") + section
        + QStringLiteral("] wäre beim nächsten Start nicht lesbar.");
}

QString PdfMissing(const QString &path)
{
    return QStringLiteral("Die Datei ") + path + QStringLiteral(" ist nicht vorhanden.");
}

QString PdfUnreadable(const QString &path)
{
    return QStringLiteral("Die Datei ") + path + QStringLiteral(" kann nicht angezeigt werden.");
}

QString CreateMissingDirectory(const QString &path)
{
    return QStringLiteral("Das Verzeichnis ") + path
        + QStringLiteral(" existiert nicht.") + CrLf + QStringLiteral("Soll es angelegt werden?");
}

QString CannotCreateDirectory(const QString &path, const QString &reason)
{
    return QStringLiteral("Das Verzeichnis ") + path
        + QStringLiteral(" kann nicht angelegt werden:") + CrLf + reason;
}

QString StartFailed(int code, const QString &systemText)
{
    return QString::number(code) + u' ' + systemText;
}

QString KeepTheirs(const QString &name)
{
    return QStringLiteral("Fassung von %1").arg(name);
}

QString GitNotStarted(const QString &startFailure)
{
    return QStringLiteral("Das Programm git ließ sich nicht starten:\r\n%1").arg(startFailure);
}

QString GitLocked(const QString &lockFile)
{
    return QStringLiteral("Die Versionsverwaltung ist gesperrt: die Datei %1 zeigt, dass gerade ein "
                          "anderes git-Programm an der Sammlung arbeitet. Wenn keines mehr läuft, "
                          "löschen Sie diese Datei und versuchen Sie es erneut.")
        .arg(lockFile);
}

QString GitFailed(const QString &gitLine)
{
    return QStringLiteral("git hat den Auftrag abgelehnt. Die Sammlung ist unverändert.\r\n%1").arg(gitLine);
}

// The seven signs are the opening conflict mark git writes into a file. The names are joined first
// and inserted by one arg, so a name holding %1 comes out unchanged.
QString ConflictMarksLeft(const QStringList &files)
{
    return QStringLiteral("In diesen Dateien stehen noch Konfliktmarken von git (<<<<<<<); "
                          "bitte entscheiden Sie sie zuerst:\r\n%1")
        .arg(files.join(CrLf));
}

QString RestoredMessage(const QString &when)
{
    return QStringLiteral("Fassung vom %1 wiederhergestellt").arg(when);
}

// The result is a TeX comment line, as the percent sign opens a comment there. arg leaves that
// sign alone, since a place marker needs a digit after it; only %1 is replaced.
QString BothTheirs(const QString &name)
{
    return QStringLiteral("% ===== Fassung von %1 =====").arg(name);
}

QString CloneTargetNotEmpty(const QString &dir)
{
    return QStringLiteral("Der Ordner %1 ist nicht leer. Bitte wählen Sie einen leeren oder neuen Ordner.").arg(dir);
}

QString HistoryOf(const QString &label)
{
    return QStringLiteral("Verlauf: %1").arg(label);
}

// The parameters come in the other order than the markers: when fills %1 and label %2. The arg
// with two strings replaces both in one pass, so a label that itself holds %1 is not filled again.
QString RestoreAsked(const QString &label, const QString &when)
{
    return QStringLiteral("Die Fassung vom %1 von „%2“ wiederherstellen? Sie wird als neue Version "
                          "gesichert; die heutige Fassung bleibt im Verlauf.")
        .arg(when, label);
}

QString ConflictRow(const QString &label, const QString &state)
{
    return QStringLiteral("%1 – %2").arg(label, state);
}

QString CloneDone(const QString &dir)
{
    return QStringLiteral("Die Sammlung vom Server liegt jetzt in %1 und ist geöffnet; Zettora öffnet sie "
                          "auch beim nächsten Start.")
        .arg(dir);
}

// The kinds finish the sentence, so an empty list leaves it open after the word Version; call it
// with at least one.
QString TaskChangedTip(const QStringList &kinds)
{
    return QStringLiteral("Seit der letzten gesicherten Version %1").arg(kinds.join(QStringLiteral(", ")));
}

QString SolutionPdfFailed()
{
    return QStringLiteral("Erzeugen der PDFs fehlgeschlagen") + CrLf + CrLf
        + QStringLiteral("Möglicherweise müssen Sie den \"Include\"-Eintrag") + CrLf
        + QStringLiteral("in der Datei Zettora.ini anpassen.");
}

QString AskSearchTeX()
{
    return QStringLiteral("Sie haben keinen oder einen ungültigen Pfad") + LfCr
        + QStringLiteral("zu LaTeX (MiKTeX) angegeben") + LfCr
        + QStringLiteral("Soll Zettora danach suchen?");
}

QString TeXFound(const QString &dir)
{
    return QStringLiteral("MikTeX wurde in ") + dir + QStringLiteral(" gefunden.");
}

QString TeXNotFound()
{
    return QStringLiteral("Auf Ihrem System konnte keine aktuelle MikTeX-Version") + CrLf
        + QStringLiteral("gefunden werden. MikTeX ist aber für die erweiterte") + CrLf
        + QStringLiteral("Funktion von Zettora erforderlich.") + CrLf + CrLf
        + QStringLiteral("Installieren Sie MikTeX später nach!");
}

QString AskSearchGhostScript()
{
    return QStringLiteral("Sie haben keinen oder einen ungültigen Pfad zu GhostScript angegeben")
        + LfCr + QStringLiteral("Soll Zettora danach suchen?");
}

QString GhostScriptFound(const QString &dir)
{
    return QStringLiteral("GhostScript wurde in ") + dir + QStringLiteral(" gefunden.");
}

QString GhostScriptNotFound()
{
    return QStringLiteral("Auf Ihrem System konnte keine aktuelle Ghostscript-Version") + CrLf
        + QStringLiteral("gefunden werden. Ghostscript ist aber für die erweiterte") + CrLf
        + QStringLiteral("Funktion von Zettora erforderlich.") + CrLf + CrLf
        + QStringLiteral("Installieren Sie Ghostsript später nach!");
}

QString DirectoryNotCreated(const QString &path)
{
    return QStringLiteral("Verzeichnis ") + path + QStringLiteral(" konnte nicht angelegt werden!");
}

// sourceDir and name are joined with nothing between them, so sourceDir has to end with the path
// delimiter: "/a/" and "b.tex" read "/a/b.tex", but "/a" would give "/ab.tex". IncludeBackslash
// gives a directory that ending.
QString CopyFailed(const QString &sourceDir, const QString &name, const QString &destDir,
                   const QString &reason)
{
    return QStringLiteral("Kopieren von ") + sourceDir + name + QStringLiteral(" nach ") + destDir
        + QStringLiteral(" gescheitert!") + CrLf + QStringLiteral("Fehlermeldung: ") + reason;
}

QString ArchiveCreated(const QString &archive)
{
    return archive + QStringLiteral(" erstellt");
}

namespace {

// Describes the variant of a copy or archive by two independent choices, which gives four texts;
// true and true read "ohne Lösungen, nur PDFs". It has no capital at the start and no full stop,
// so it can stand after a noun in a title or in mid-sentence.
QString outputKind(bool noSolutions, bool onlyPdf)
{
    return (noSolutions ? QStringLiteral("ohne Lösungen") : QStringLiteral("mit Lösungen"))
        + (onlyPdf ? QStringLiteral(", nur PDFs") : QString());
}

} // namespace

QString DestinationTitle(bool archive, bool noSolutions, bool onlyPdf)
{
    return (archive ? QStringLiteral("Ziel für das Archiv ") : QStringLiteral("Ziel für die Kopie "))
        + outputKind(noSolutions, onlyPdf);
}

// The two flags describe the copy about to be made, not the one already in copyDir. Agreeing costs
// the folder's whole content, including files the program never put there, so the text says it
// outright.
QString ReplaceCopy(const QString &copyDir, bool noSolutions, bool onlyPdf)
{
    return QStringLiteral("Den Ordner ") + copyDir + QStringLiteral(" gibt es schon.") + CrLf
        + QStringLiteral("Soll er durch die neue Kopie ") + outputKind(noSolutions, onlyPdf)
        + QStringLiteral(" ersetzt werden? Alles, was jetzt darin liegt, wird gelöscht.");
}

QString ReplaceArchive(const QString &archive, bool noSolutions, bool onlyPdf)
{
    return QStringLiteral("Die Datei ") + archive + QStringLiteral(" gibt es schon.") + CrLf
        + QStringLiteral("Soll sie durch das neue Archiv ") + outputKind(noSolutions, onlyPdf)
        + QStringLiteral(" ersetzt werden?");
}

QString CopyDone(const QString &copyDir, bool noSolutions, bool onlyPdf)
{
    return CopyFinished + CrLf + QStringLiteral("Die Kopie ") + outputKind(noSolutions, onlyPdf)
        + QStringLiteral(" liegt in ") + copyDir;
}

QString ArchiveDone(const QString &archive, bool noSolutions, bool onlyPdf)
{
    return ArchiveCreated(archive) + CrLf + QStringLiteral("Es ist das Archiv ")
        + outputKind(noSolutions, onlyPdf) + u'.';
}

// Promises that copyDir is as before, so it holds only where the earlier folder was never moved or
// has been put back.
QString CopyNotPlaced(const QString &copyDir, const QString &reason)
{
    return QStringLiteral("Die neue Kopie konnte nicht nach ") + copyDir
        + QStringLiteral(" gebracht werden; dort ist alles wie vorher.") + CrLf
        + QStringLiteral("Fehlermeldung: ") + reason;
}

// The opposite case to CopyNotPlaced: the new copy is in place and only clearing away the earlier
// one failed. rest is the folder with what remains of it; it is named because solutions may still
// lie there even when the new copy has none.
QString OldCopyNotRemoved(const QString &copyDir, const QString &rest, const QString &reason)
{
    return QStringLiteral("Die neue Kopie liegt in ") + copyDir
        + QStringLiteral(", aber die frühere ließ sich nicht ganz löschen. Was von ihr übrig ist, liegt in ")
        + rest + QStringLiteral(" und kann Lösungen enthalten.") + CrLf
        + QStringLiteral("Fehlermeldung: ") + reason;
}

QString ArchiveFailed(const QString &reason, const QString &archive)
{
    return reason + QStringLiteral(" Fehler beim Erstellen von ") + archive;
}

// The promise about an earlier file holds only as long as nothing has been written under that
// name.
QString ArchiveCanceled(const QString &archive)
{
    return QStringLiteral("Erstellen von ") + archive
        + QStringLiteral(" abgebrochen. Eine frühere Datei dieses Namens ist unverändert.");
}

// The entry root and the section [Paths] are spelled out here, so renaming either in the ini file
// means changing this text as well.
QString RootMissing(const QString &root)
{
    return QStringLiteral("Das Verzeichnis der Sammlung ") + root
        + QStringLiteral(" gibt es nicht.") + CrLf
        + QStringLiteral("Bitte den Eintrag root im Abschnitt [Paths] der Zettora.ini prüfen.");
}

// For a destination inside the collection; CopyOverRoot is the reverse, a collection inside the
// destination. With the collection in /a/b, the target /a/b/c belongs here and /a belongs there.
QString CopyIntoRoot(const QString &dest, const QString &root)
{
    return QStringLiteral("Die Kopie ") + dest + QStringLiteral(" läge in der Sammlung ") + root
        + QStringLiteral(" selbst.") + CrLf
        + QStringLiteral("Bitte ein Verzeichnis außerhalb der Sammlung wählen.");
}

QString CopyOverRoot(const QString &dest, const QString &root)
{
    return QStringLiteral("Die Sammlung ") + root + QStringLiteral(" liegt in ") + dest
        + QStringLiteral(", die Kopie würde sie überschreiben.") + CrLf
        + QStringLiteral("Bitte ein anderes Verzeichnis wählen.");
}

QString ArchiveIntoRoot(const QString &archive, const QString &root)
{
    return QStringLiteral("Die Zip-Datei ") + archive + QStringLiteral(" läge in der Sammlung ")
        + root + QStringLiteral(" selbst.") + CrLf
        + QStringLiteral("Bitte ein Verzeichnis außerhalb der Sammlung wählen.");
}

QString ProgressCount(int done, int total)
{
    return QStringLiteral("%1 von %2").arg(done).arg(total);
}

// Worksheets

QString WorksheetUse(const QString &title, const QDate &date)
{
    // The format pads day and month to two digits whatever the system's language. An invalid date
    // becomes an empty string in Qt, which leaves " ()" after the title.
    return title + QStringLiteral(" (") + date.toString(QStringLiteral("dd.MM.yyyy")) + u')';
}

QString UsedIn(const QStringList &uses)
{
    return QStringLiteral("Verwendet in: ") + uses.join(QStringLiteral(", "));
}

QString WorksheetNotSaved(const QString &path, const QString &reason)
{
    return QStringLiteral("Das Arbeitsblatt konnte nicht gespeichert werden:") + CrLf + path + CrLf
        + reason;
}

QString WorksheetNotWritten(const QString &path, const QString &reason)
{
    return QStringLiteral("Fehler beim Schreiben von ") + path + u':' + CrLf + reason;
}

QString WorksheetWithoutTeX(const QString &folder)
{
    return QStringLiteral("Blatt.tex und BlattLoes.tex wurden in ") + folder
        + QStringLiteral(" geschrieben.") + CrLf
        + QStringLiteral("Ohne TeX-System werden keine PDFs erzeugt.");
}

QString WorksheetFolderFailed(const QString &path, const QString &reason)
{
    return QStringLiteral("Das Verzeichnis ") + path
        + QStringLiteral(" kann nicht angelegt werden:") + CrLf + reason;
}

QString PublishSourceTooLarge(qint64 size, qint64 limit)
{
    const auto mb = [](qint64 bytes) { return QString::number((bytes + 1024 * 1024 - 1) / (1024 * 1024)); };
    return QStringLiteral("Die Datei ist ") + mb(size)
        + QStringLiteral(" MB groß; Quelltexte werden nur bis ") + mb(limit)
        + QStringLiteral(" MB übernommen.");
}

QString SolutionHtmlFailed()
{
    return QStringLiteral("Erzeugen der HTMLs fehlgeschlagen") + CrLf + CrLf
        + QStringLiteral("Möglicherweise müssen Sie den \"Include\"-Eintrag") + CrLf
        + QStringLiteral("in der Datei Zettora.ini anpassen.");
}

// New entries
QString CannotCreateTopic(const QString &name)
{
    return QStringLiteral("Das Thema „%1“ kann nicht angelegt werden: Es gibt hier schon eines mit diesem "
                          "Namen, oder der Name ist kein gültiger Ordnername.")
        .arg(name);
}

QString LatexErrorAt(const QString &file, int line, const QString &message)
{
    QString text = QStringLiteral("LaTeX-Fehler in ") + file;
    // Line numbers start at 1, so 0 or less stands for an unknown place and leaves the part out:
    // "LaTeX-Fehler in a.tex: …" instead of "LaTeX-Fehler in a.tex, Zeile 12: …".
    if (line > 0)
        text += QStringLiteral(", Zeile ") + QString::number(line);
    return text + QStringLiteral(": ") + message;
}

QString BatchItem(const QString &label, const QString &relPath)
{
    return label + u'\n' + relPath;
}

QString ReportIntro(int failed, int total)
{
    return QStringLiteral("%1 von %2 Aufgaben konnten nicht gesetzt werden. "
                          "Doppelklick auf einen Eintrag wählt die Aufgabe im Baum.")
        .arg(failed)
        .arg(total);
}

QString BatchDone(int tasks, qint64 milliseconds)
{
    // Gives seconds with one decimal and a German comma: 12345 ms become 12.345 and then "12,3".
    // QString::number writes a point in any locale, so replacing it is enough.
    const QString seconds = QString::number(double(milliseconds) / 1000.0, 'f', 1).replace(u'.', u',');
    return (tasks == 1 ? QStringLiteral("1 Aufgabe wurde") : QStringLiteral("%1 Aufgaben wurden").arg(tasks))
        + QStringLiteral(" in ") + seconds + QStringLiteral(" s gesetzt.");
}

QString BatchCanceled(int tasks, int total)
{
    return QStringLiteral("Abgebrochen: %1 von %2 Aufgaben wurden gesetzt.").arg(tasks).arg(total);
}

QString ProgramNotStarted(const QString &program)
{
    return program + QStringLiteral(" konnte nicht gestartet werden.");
}

QString SourceEmpty(const QString &name)
{
    return name + QStringLiteral(" ist leer");
}

QString EbookPageNotHtml(const QString &wrapper)
{
    return QStringLiteral("Keine HTML-Seite, nur Text: lädt ") + wrapper + QStringLiteral(" das Paket tex4ht?");
}

QString SourceOnlyComments(const QString &name)
{
    return name + QStringLiteral(" enthält nur Kommentare");
}

QString PdfNotInstalled(const QString &reason)
{
    return QStringLiteral("Das neue PDF konnte nicht abgelegt werden: ") + reason;
}

QString NotAPlainFile(const QString &name)
{
    return name + QStringLiteral(" ist keine gewöhnliche Datei.");
}

QString SkippedNonUtf8Names(const QStringList &names)
{
    // A collection copied with raw Windows names may hold thousands; the first ones
    // tell the teacher enough.
    constexpr int shown = 20;
    QString text = QStringLiteral("Diese Namen in der Sammlung sind nicht in UTF-8 geschrieben und "
                                  "fehlen deshalb im Baum:")
        + CrLf;
    for (int i = 0; i < names.size() && i < shown; ++i)
        text += QStringLiteral("  ") + names.at(i) + CrLf;
    // 25 names give 20 lines and "… und 5 weitere"; with exactly 20 this line does not appear.
    // names.at(i) above stays in range because the loop tests the size too.
    if (names.size() > shown)
        text += QStringLiteral("  … und %1 weitere").arg(names.size() - shown) + CrLf;
    // convmv only lists what it would rename unless --notest is given, so the option has to stay
    // in the command. -r takes in the folders below, and the word in capitals is for the user to
    // replace with the collection's own directory.
    text += CrLf
        + QStringLiteral("Benennen Sie diese Dateien und Verzeichnisse in UTF-8 um, zum Beispiel "
                         "von Windows-1252 mit dem Programm convmv:")
        + CrLf + QStringLiteral("  convmv -f cp1252 -t utf8 -r --notest SAMMLUNGSVERZEICHNIS") + CrLf
        + QStringLiteral("Lesen Sie danach die Struktur neu ein.");
    return text;
}

QString ChangedOnDisk(const QString &path)
{
    return path + QStringLiteral(" wurde seit dem Einlesen verändert.") + CrLf
        + QStringLiteral("Bitte lesen Sie die Struktur neu ein („Struktur neu einlesen“) und versuchen Sie es dann noch einmal.");
}

QString OutsideTheCollection(const QString &path)
{
    return path + QStringLiteral(" liegt außerhalb der Sammlung; dort wird nichts verändert.");
}

// Puts the rules into words and tests nothing; a rule changed where names are checked has to be
// changed here too. The name is concatenated, so a percent sign in it is shown as typed.
QString InvalidTopicName(const QString &name)
{
    return QStringLiteral("„") + name + QStringLiteral("“ ist als Name eines Themas nicht erlaubt.") + CrLf
        + QStringLiteral("Themen müssen auch unter Windows gültig sein: keines der Zeichen \\ / : * ? \" < > |, "
                         "kein Leerzeichen am Anfang oder Ende, kein Punkt am Ende und kein Gerätename wie "
                         "CON, PRN, AUX, NUL, COM1 oder LPT1. Auch ein Punkt oder Unterstrich am Anfang geht "
                         "nicht: Das Thema wäre unsichtbar.");
}

QString NameTaken(const QString &name)
{
    return QStringLiteral("Dort gibt es schon einen Eintrag „") + name + QStringLiteral("“.");
}

QString CannotMoveEntry(const QString &from, const QString &to, const QString &reason)
{
    return from + QStringLiteral(" konnte nicht nach ") + to + QStringLiteral(" verschoben werden: ") + reason;
}

QString LinksNotFollowed(const QStringList &files)
{
    QString text = QStringLiteral("Diese Verweise konnten nicht angepasst werden und führen jetzt ins Leere:") + CrLf;
    for (const QString &f : files)
        text += QStringLiteral("  ") + f + CrLf;
    return text;
}

QString CannotCopyTask(const QString &path, const QString &reason)
{
    QString text = QStringLiteral("Die Aufgabe konnte nicht kopiert werden (") + path + u')';
    // An empty reason drops the colon as well. The full stop is added in both cases, so a reason
    // that ends with one would show two.
    if (!reason.isEmpty())
        text += QStringLiteral(": ") + reason;
    return text + u'.';
}

QString TrashQuestion(const QString &label, const QString &relPath, const QStringList &links)
{
    QString text = QStringLiteral("„") + label + QStringLiteral("“ (") + relPath
        + QStringLiteral(") in den Papierkorb verschieben?");
    if (links.isEmpty())
        return text;
    // A long list would push the buttons off the screen.
    constexpr int shown = 15;
    text += CrLf + CrLf + QStringLiteral("Diese Verweise zeigen darauf und führen danach ins Leere:") + CrLf;
    for (int i = 0; i < links.size() && i < shown; ++i)
        text += QStringLiteral("  ") + links.at(i) + CrLf;
    if (links.size() > shown)
        text += QStringLiteral("  … und %1 weitere").arg(links.size() - shown) + CrLf;
    return text;
}

QString CannotTrash(const QString &path)
{
    return path + QStringLiteral(" konnte nicht in den Papierkorb verschoben werden.");
}

QString CannotRestoreFromTrash(const QString &path)
{
    return path + QStringLiteral(" konnte nicht aus dem Papierkorb zurückgeholt werden "
                                 "(nicht mehr im Papierkorb, oder der Name ist vergeben).");
}

QString MenuUndoStep(const QString &step)
{
    return MenuUndo + QStringLiteral(": ") + step;
}

QString MenuRedoStep(const QString &step)
{
    return MenuRedo + QStringLiteral(": ") + step;
}

QString LinkTarget(const QString &path)
{
    return QStringLiteral("Verweis auf ") + path;
}

QString BadRegex(const QString &reason)
{
    return QStringLiteral("Der reguläre Ausdruck ist fehlerhaft: ") + reason;
}

QString FullTextStatus(int hits, int files, bool running)
{
    // Asked before the count, so a search that has found nothing so far reads "0 Treffer" and not
    // NoHits, which would sound final. files is left out until the end.
    if (running)
        return QStringLiteral("Suche läuft … %1 Treffer").arg(hits);
    if (hits == 0)
        return NoHits;
    return QStringLiteral("%1 Treffer in %2 Dateien").arg(hits).arg(files);
}

} // namespace Texts

// The daily loop: the source editor, LaTeX errors, the document view
namespace Texts {

QString TexUndefinedCommandNamed(const QString &command)
{
    return TexUndefinedCommand + u' ' + command;
}

QString TexErrorWithExplanation(const QString &explanation, const QString &message)
{
    return explanation.isEmpty() ? message : explanation + QStringLiteral(" – ") + message;
}

QString LatexFailedWithoutError(const QString &logTail)
{
    QString text = QStringLiteral("LaTeX ist ohne erkennbare Fehlermeldung gescheitert.");
    if (!logTail.isEmpty())
        text += CrLf + QStringLiteral("Die letzten Zeilen des Protokolls:") + CrLf + logTail;
    return text;
}

QString ProtocolStep(const QString &program, const QString &arguments, int exitCode)
{
    const QString line = program + u' ' + arguments;
    // ProtocolCrashed is a marker in place of an exit code and is tested first, or it would be
    // printed as a number. It has to differ from the codes that programs return.
    if (exitCode == ProtocolCrashed)
        return line + QStringLiteral("\n  → abgestürzt");
    return line + QStringLiteral("\n  → Rückgabewert ") + QString::number(exitCode);
}

QString ProtocolNotStarted(const QString &program, const QString &arguments)
{
    return program + u' ' + arguments + QStringLiteral("\n  → konnte nicht gestartet werden");
}

QString SearchHitOf(int hit, int count)
{
    return QStringLiteral("%1 von %2").arg(hit).arg(count);
}

// path is inserted into the first part before the question is added. edited chooses between two
// questions, because reloading throws away typed changes only when there are some.
QString SourceChangedOutside(const QString &path, bool edited)
{
    return QStringLiteral("Die Datei %1 wurde außerhalb von Zettora geändert. ").arg(path)
        + (edited ? QStringLiteral("Neu laden und die Änderungen hier verwerfen?") : QStringLiteral("Neu laden?"));
}

QString Replaced(int count)
{
    return count == 1 ? QStringLiteral("1 Stelle ersetzt") : QStringLiteral("%1 Stellen ersetzt").arg(count);
}

QString GoToLinePrompt(int lines)
{
    return QStringLiteral("Zeile (1 bis %1):").arg(lines);
}

QString PageOf(int pages)
{
    return QStringLiteral("von %1").arg(pages);
}

QString EditedTitle(const QString &fileName)
{
    return fileName + QStringLiteral("* – ") + MainCaption;
}

// Each line, including the one counting the rest, ends with CrLf, so callers go on directly after
// the list and a further CrLf gives an empty line. An empty list gives an empty string; 23 items
// give 20 lines and "… und 3 weitere".
QString ShortList(const QStringList &items)
{
    // A collection may hold thousands; the first ones tell the teacher enough.
    constexpr int shown = 20;
    QString text;
    for (int i = 0; i < items.size() && i < shown; ++i)
        text += QStringLiteral("  ") + items.at(i) + CrLf;
    if (items.size() > shown)
        text += QStringLiteral("  … und %1 weitere").arg(items.size() - shown) + CrLf;
    return text;
}

// One line in the form path, colon, reason, fit for ShortList, which adds the indent and the line
// end.
QString FileProblem(const QString &path, const QString &reason)
{
    return path + QStringLiteral(": ") + reason;
}

QString BooksUnusableSources(const QStringList &problems)
{
    return QStringLiteral("Die Bücher wurden nicht geschrieben. Diese Dateien sind nicht zu "
                          "gebrauchen:")
        + CrLf + ShortList(problems);
}

QString BooksUnusableTasks(const QStringList &problems)
{
    return QStringLiteral("Diese Aufgaben können nicht in die Bücher aufgenommen werden:") + CrLf
        + ShortList(problems);
}

QString PictureMissing(const QString &name)
{
    return QStringLiteral("Bild „%1“ fehlt").arg(name);
}

QString PictureNotConvertible(const QString &name, const QString &why)
{
    return QStringLiteral("Bild „%1“ lässt sich nicht in EPS umwandeln: %2").arg(name, why);
}

QString BooksCheckIntro(int files, int tasks)
{
    return QStringLiteral("%1 Dateien aus %2 Aufgaben sind nicht zu gebrauchen; die Bücher wurden noch "
                          "nicht geschrieben. Doppelklick auf einen Eintrag öffnet die Datei.")
        .arg(files)
        .arg(tasks);
}

QString BooksWritten(const QString &bookDir, int leftOut)
{
    QString text = QStringLiteral("Die Bücher aBook.tex, lBook.tex und gBook.tex stehen in %1.").arg(bookDir);
    if (leftOut > 0)
        text += CrLf + QStringLiteral("%1 Aufgaben wurden ausgelassen.").arg(leftOut);
    return text;
}

QString BooksTypeset(const QString &bookDir, int leftOut)
{
    QString text = QStringLiteral("Die Bücher aBook.pdf, lBook.pdf und gBook.pdf stehen in %1.").arg(bookDir);
    if (leftOut > 0)
        text += CrLf + QStringLiteral("%1 Aufgaben wurden ausgelassen.").arg(leftOut);
    return text;
}

// The number goes in first and the path last, so a percent sign followed by a digit in the path is
// not replaced. The total of 3 is fixed in the text and matches the three books named in
// BooksWritten.
QString BooksNotTypeset(int failed, const QString &bookDir)
{
    return QStringLiteral("%1 von 3 Büchern konnten nicht gesetzt werden; der Fehlerbericht nennt die "
                          "Stellen. Die Quellen stehen in %2.")
        .arg(failed)
        .arg(bookDir);
}

QString WorksheetUnusableSources(const QStringList &problems)
{
    return QStringLiteral("Das Blatt wurde nicht erzeugt. Diese Dateien sind nicht zu gebrauchen:")
        + CrLf + ShortList(problems);
}

// WorksheetNoSolution is quoted from the constant, so the warning keeps in step with it. ShortList
// already ends its last line; the CrLf after it makes an empty line before the explanation.
QString WorksheetSourcesWithoutText(const QStringList &sources)
{
    return QStringLiteral("Diese Quelltexte des Blatts sind leer oder enthalten nur Kommentare:") + CrLf
        + ShortList(sources) + CrLf
        + QStringLiteral("Eine solche Aufgabe steht nur mit ihrer Überschrift auf dem Blatt, statt einer "
                         "solchen Lösung steht „")
        + WorksheetNoSolution + QStringLiteral("“. Das Blatt trotzdem erzeugen?");
}

QString EbookPiecesMissing(const QStringList &missing)
{
    return QStringLiteral("Das E-Book wurde nicht erzeugt. Es fehlt:") + CrLf + ShortList(missing);
}

// Ends in a question, so the user may go on without tex4ht. The list closes its own line, which is
// why the next sentence follows it without CrLf. Each double backslash in the source is one in the
// message, so the line can be copied into a wrapper.
QString EbookWithoutTex4ht(const QStringList &wrappers)
{
    return QStringLiteral("Diese Rahmen laden das Paket tex4ht nicht:") + CrLf + ShortList(wrappers)
        + QStringLiteral("Ohne tex4ht entstehen keine HTML-Seiten, nur Text. Tragen Sie etwa") + CrLf
        + QStringLiteral("  \\usepackage[xhtml,css]{tex4ht}") + CrLf
        + QStringLiteral("als letztes Paket vor \\begin{document} ein.") + CrLf + CrLf
        + QStringLiteral("Trotzdem erzeugen?");
}

// done and total are used only after a cancel; pages and failedTasks are counts of their own.
// Canceled after 3 of 10 tasks, with 1 page and no failed task, it reads "Abgebrochen nach 3 von
// 10 Aufgaben. 1 E-Book-Seite steht im Ordner …".
QString EbookWritten(const QString &dir, int pages, int failedTasks, int done, int total, bool canceled)
{
    QString text = canceled ? QStringLiteral("Abgebrochen nach %1 von %2 Aufgaben. ").arg(done).arg(total)
                            : QString();
    text += (pages == 1 ? QStringLiteral("1 E-Book-Seite steht") : QStringLiteral("%1 E-Book-Seiten stehen").arg(pages))
        + QStringLiteral(" im Ordner ") + dir + u'.';
    if (failedTasks > 0)
        text += CrLf + CrLf
            + (failedTasks == 1 ? QStringLiteral("1 Aufgabe hat") : QStringLiteral("%1 Aufgaben haben").arg(failedTasks))
            + QStringLiteral(" keine vollständige Seite; der Fehlerbericht nennt sie.");
    return text;
}

QString EbookPagesFailed(const QStringList &rows)
{
    return QStringLiteral("Diese E-Book-Seiten fehlen oder sind fehlerhaft:") + CrLf + ShortList(rows);
}

// count comes from the caller and is not compared with tasks, so the two have to agree. arg acts
// on the literal alone, before the list is joined on, and leaves task names holding %1 as they
// are.
QString WebPdfsMissing(int count, const QStringList &tasks)
{
    return QStringLiteral("Die Seite wurde geschrieben, aber %1 Aufgaben haben kein Aufgabe.pdf; "
                          "ihre Links führen ins Leere:")
               .arg(count)
        + CrLf + ShortList(tasks) + CrLf
        + QStringLiteral("„") + BuildStalePdfs + QStringLiteral("“ erzeugt die fehlenden PDFs.");
}

QString WebWritten(const QString &dir, const QString &page, const QString &index, const QStringList &downloads)
{
    QString text = QStringLiteral("Die Webseite steht im Ordner ") + dir + u':' + CrLf + QStringLiteral("  ") + page
        + QStringLiteral(" zum Einbinden in Ihre Seite,") + CrLf + QStringLiteral("  ") + index
        + QStringLiteral(" zum Ansehen im Browser.");
    // The entries are shown as they come, so they need to be finished phrases, as
    // WebArchiveMissing and WebBookPdfMissing word them; with none the text ends after the two
    // pages.
    if (!downloads.isEmpty())
        text += CrLf + CrLf + QStringLiteral("Die Seite verweist auf Dateien, die dort noch fehlen:") + CrLf
            + ShortList(downloads);
    return text;
}

// Takes the menu entry's name from its constant, so the hint follows a renamed menu. remove works
// in place, hence the copy by QString(...); it drops the & that marks the shortcut key in Qt menu
// texts and would show in a message.
QString WebArchiveMissing(const QString &name)
{
    return name + QStringLiteral(": mit „") + QString(MenuArchive).remove(u'&')
        + QStringLiteral("“ in einen Ordner außerhalb der Sammlung schreiben und hierher kopieren");
}

// Describes the steps in the order they must be taken: write aBook.tex, typeset it to bookPdf,
// then call MenuWeb again, which takes the file over. The & is removed as in WebArchiveMissing.
QString WebBookPdfMissing(const QString &name, const QString &bookPdf)
{
    return name + QStringLiteral(": mit „") + QString(MenuBooks).remove(u'&')
        + QStringLiteral("“ aBook.tex schreiben und mit LaTeX zu ") + bookPdf
        + QStringLiteral(" setzen; das nächste „") + QString(MenuWeb).remove(u'&')
        + QStringLiteral("“ übernimmt es");
}

QString WebFilesNotWritten(const QStringList &problems)
{
    return QStringLiteral("Die Seite wurde geschrieben, diese Dateien daneben aber nicht:") + CrLf
        + ShortList(problems);
}

// Says nothing was written, so the files have to be checked before the copy starts.
// TemplateMissing and ProblemPdfMissing give lines that fit this list.
QString CopyTemplatesMissing(const QStringList &missing)
{
    return QStringLiteral("Eine Kopie ohne Lösungen braucht diese Dateien, es wurde nichts "
                          "geschrieben:")
        + CrLf + ShortList(missing);
}

QString TemplateMissing(const QString &path)
{
    return QStringLiteral("Die Vorlage ") + path + QStringLiteral(" fehlt");
}

QString ProblemPdfMissing(const QString &path)
{
    return path + QStringLiteral(" (ersetzt in der Kopie Loesung.pdf) fehlt");
}

QString TemplateIsSolution(const QString &path)
{
    return QStringLiteral("Die Vorlage ") + path + QStringLiteral(" verweist auf eine Lösung");
}

QString ProblemPdfIsSolution(const QString &path)
{
    return path + QStringLiteral(" (ersetzt in der Kopie Loesung.pdf) verweist auf eine Lösung");
}

QString NoCollectionHere(const QString &dir)
{
    return QStringLiteral("In ") + dir
        + QStringLiteral(" liegt keine Aufgabensammlung: dort ist keine einzige Aufgabe. Es wurde "
                         "nichts kopiert.")
        + CrLf
        + QStringLiteral("Tragen Sie das Sammlungsverzeichnis im Fenster ein oder starten Sie im "
                         "Sammlungsverzeichnis.");
}

QString BatchSummary(int built, int failed, qint64 milliseconds)
{
    // The same one-decimal seconds with a comma as in BatchDone: 2460 ms read "2,5". With built 1
    // and failed 0 the whole is "1 Aufgabe gesetzt, 0 mit Fehlern, 2,5 s".
    const QString seconds = QString::number(double(milliseconds) / 1000.0, 'f', 1).replace(u'.', u',');
    return (built == 1 ? QStringLiteral("1 Aufgabe gesetzt") : QStringLiteral("%1 Aufgaben gesetzt").arg(built))
        + QStringLiteral(", %1 mit Fehlern, ").arg(failed) + seconds + QStringLiteral(" s");
}

QString PdfNotThere(const QString &pdf)
{
    return pdf + QStringLiteral(" fehlt nach dem Setzen (fehlt die Quelle?).");
}

} // namespace Texts
