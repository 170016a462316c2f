#pragma once

#include <QString>
#include <QStringList>

// Every text the program shows, word for word. Multi-line texts keep their own line
// separators: CR LF, or LF CR in the start-up questions and the usage message.
namespace Texts {

inline const QString CrLf = QStringLiteral("\r\n");
inline const QString LfCr = QStringLiteral("\n\r");

// Window and controls
inline const QString MainCaption = QStringLiteral("Zettora");
inline const QString TreeOpen = QStringLiteral("Baum öffnen");
inline const QString TreeClose = QStringLiteral("Baum schließen");
inline const QString EditGroup = QStringLiteral("Editieren");
inline const QString EditNo = QStringLiteral("nein");
inline const QString EditIntern = QStringLiteral("intern");
inline const QString EditExtern = QStringLiteral("extern");
inline const QString ReloadFile = QStringLiteral("Datei neu laden");
inline const QString PdfRemakeInitial = QStringLiteral("PDFs neu erzeugen");
inline const QString PdfRemake = QStringLiteral("PDFs neu erstellen");
inline const QString PdfMake = QStringLiteral("PDFs erzeugen");
inline const QString SaveFile = QStringLiteral("Datei speichern");
inline const QString NewEntry = QStringLiteral("Neuer Eintrag");
inline const QString CopyToClipboard = QStringLiteral("Datei ins Clipboard");
inline const QString ReloadTree = QStringLiteral("Struktur neu einlesen");
inline const QString Help = QStringLiteral("Hilfe");
inline const QString PopupInitial = QStringLiteral("1");

// Usage message of the command line, lines joined by LF CR.
QString Usage();

// Settings
QString NoSectionForPc(const QString &pcName);
QString OfferSettingsFile();
inline const QString ChooseDataFolder = QStringLiteral("Datenverzeichnis wählen...");
inline const QString SettingsWritten = QStringLiteral("Zettora.ini wurde geschrieben");
QString SettingsNotWritten(const QString &reason);

// Selection and editing
QString DiscardChanges();
QString CannotReadFile(const QString &path, const QString &reason);
QString CannotWriteFile(const QString &path, const QString &reason);

// Damaged and hostile files
inline const QString NotARegularFile
    = QStringLiteral("Das ist keine gewöhnliche Datei (sondern z. B. eine Pipe oder ein Gerät).");
// Sizes in MB, rounded up.
QString FileTooLarge(qint64 size, qint64 limit);
// A source whose bytes the editor could not give back unchanged.
QString SourceReadOnly(const QString &path);
QString BackupKept(const QString &backupPath);
inline const QString DataFolderWithLineBreak = QStringLiteral(
    "Der Name des gewählten Ordners enthält einen Zeilenumbruch und kann nicht in Zettora.ini "
    "eingetragen werden.\r\nBitte wählen Sie einen anderen Ordner oder benennen Sie ihn um.");
QString SectionNotReadable(const QString &section);

// Document view
QString PdfMissing(const QString &path);
QString PdfUnreadable(const QString &path);

// Command-line chooser
QString CreateMissingDirectory(const QString &path);
QString CannotCreateDirectory(const QString &path, const QString &reason);

// Program runner: error number, one blank, the system's text
QString StartFailed(int code, const QString &systemText);

// PDF regeneration
inline const QString PdfNotice = QStringLiteral("Neue PDFs werden erzeugt");
inline const QString ProblemPdfFailed = QStringLiteral("Fehler beim Erzeugen von Aufgabe.pdf");
QString SolutionPdfFailed();

// Tool search: the questions are joined by LF CR, the not-found messages by CR LF
QString AskSearchTeX();
QString TeXFound(const QString &dir);
QString TeXNotFound();
QString AskSearchGhostScript();
QString GhostScriptFound(const QString &dir);
QString GhostScriptNotFound();

// Loading the collection
inline const QString TreeLoading = QStringLiteral("Sammlung wird geladen …");
// The entries left out because their names are not UTF-8, one a line, and how to fix them.
QString SkippedNonUtf8Names(const QStringList &names);

// Progress window of long runs
inline const QString Cancel = QStringLiteral("Abbrechen");
// "k von n"
QString ProgressCount(int done, int total);

// New entries: the creation dialog and the link chooser
inline const QString NewEntryCaption = QStringLiteral("Was möchten Sie anlegen?");
// The doubled blank and the spelling are the dialog's own.
inline const QString NewEntryPrompt =
    QStringLiteral("Geben Sie einen Verzeichnisnamen oder eine  Auffgabenbeschreibung ein.");
inline const QString NewTopicBeside = QStringLiteral("Ein neues Verzweichnis auf gleicher Ebene");
inline const QString NewTopicInside = QStringLiteral("Ein neues Unterverzeichnis");
inline const QString NewTask = QStringLiteral("Eine neue Aufgabe");
inline const QString NewLink = QStringLiteral("Einen Link auf eine vorhandene Aufgabe");
inline const QString NewNothing = QStringLiteral("gar nichts");
inline const QString CannotCreateEntryDirectory = QStringLiteral("Verzeichnis kann nicht angelegt werden!");
inline const QString NoTaskChosen = QStringLiteral("Sie haben keine Aufgabe ausgewählt!");
inline const QString LinkChooserCaption =
    QStringLiteral("Wählen Sie die zu verküpfende Aufgabe durch Doppelklick.");

} // namespace Texts
