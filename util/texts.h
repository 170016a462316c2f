#pragma once

#include <QDate>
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

// Distribution: collection copies and zip archives
QString DirectoryNotCreated(const QString &path);
// Both directories end with the delimiter; the second line is the system's reason.
QString CopyFailed(const QString &sourceDir, const QString &name, const QString &destDir,
                   const QString &reason);
inline const QString CopyFinished = QStringLiteral("Kopieren abgeschlossen!");
inline const QString CopyCanceled = QStringLiteral("Kopieren abgebrochen!");
QString ArchiveCreated(const QString &archive);
QString ArchiveFailed(const QString &reason, const QString &archive);
QString ArchiveCanceled(const QString &archive);
QString RootMissing(const QString &root);
QString CopyIntoRoot(const QString &dest, const QString &root);
QString CopyOverRoot(const QString &dest, const QString &root);
QString ArchiveIntoRoot(const QString &archive, const QString &root);
inline const QString CopyTitle = QStringLiteral("Sammlung kopieren");
inline const QString ArchiveTitle = QStringLiteral("Zip-Datei erstellen");
inline const QString CountingFiles = QStringLiteral("Dateien werden gezählt …");
inline const QString OutsideLink = QStringLiteral("Der Verweis führt aus der Sammlung hinaus.");
inline const QString NotRegularFile = QStringLiteral("Keine gewöhnliche Datei.");
// Loading the collection
inline const QString TreeLoading = QStringLiteral("Sammlung wird geladen …");
// The entries left out because their names are not UTF-8, one a line, and how to fix them.
QString SkippedNonUtf8Names(const QStringList &names);

// Progress window of long runs
inline const QString Cancel = QStringLiteral("Abbrechen");
// "k von n"
QString ProgressCount(int done, int total);

// Worksheets
inline const QString AddToWorksheet = QStringLiteral("Zum Arbeitsblatt hinzufügen");
inline const QString ShowWorksheet = QStringLiteral("Arbeitsblatt anzeigen");
inline const QString WorksheetCaption = QStringLiteral("Arbeitsblatt");
inline const QString WorksheetTitle = QStringLiteral("Titel:");
inline const QString WorksheetTaskColumn = QStringLiteral("Aufgabe");
inline const QString WorksheetPathColumn = QStringLiteral("Pfad");
inline const QString MoveUp = QStringLiteral("Nach oben");
inline const QString MoveDown = QStringLiteral("Nach unten");
inline const QString Remove = QStringLiteral("Entfernen");
inline const QString ClearList = QStringLiteral("Leeren");
inline const QString MakeSheet = QStringLiteral("Blatt erzeugen");
inline const QString WorksheetEmpty = QStringLiteral("Das Arbeitsblatt enthält noch keine Aufgabe.");
inline const QString WorksheetProgress = QStringLiteral("Arbeitsblatt wird erzeugt");
// "Übungsblatt 3 (15.12.2026)"
QString WorksheetUse(const QString &title, const QDate &date);
// "Verwendet in: " and the uses, newest first, joined by ", "
QString UsedIn(const QStringList &uses);
QString WorksheetNotSaved(const QString &path, const QString &reason);
QString WorksheetNotWritten(const QString &path, const QString &reason);
QString WorksheetTaskUnreadable(const QString &path, const QString &reason);
QString WorksheetSolutionEmpty(const QString &path);
QString WorksheetFolderFailed(const QString &path, const QString &reason);
QString WorksheetNoPreamble(const QString &wrapper);
QString WorksheetWithoutTeX(const QString &folder);

// Publishing: books, web page, e-book
inline const QString OutsideCollection = QStringLiteral("Die Datei liegt außerhalb der Sammlung.");
// A collection file too large to be published; sizes in MB, rounded up
QString PublishSourceTooLarge(qint64 size, qint64 limit);
// A task file that cannot be read stops the books; nothing is written then.
QString BookSourceUnreadable(const QString &path, const QString &reason);
QString BookSolutionWithoutText(const QString &path);
inline const QString EbookTitle = QStringLiteral("E-Book-Seiten erzeugen");
// "Aufgabe k von n: label"
QString EbookProgress(int k, int n, const QString &label);
inline const QString ProblemHtmlFailed = QStringLiteral("Fehler beim Erzeugen von UebAufg.html");
QString SolutionHtmlFailed();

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

// Typesetting many tasks at once, and LaTeX errors
inline const QString BuildStalePdfs = QStringLiteral("Alle PDFs hier erzeugen");
inline const QString BuildAllPdfs = QStringLiteral("Alle PDFs hier neu erzeugen (auch aktuelle)");
inline const QString BatchTitle = QStringLiteral("PDFs erzeugen");
inline const QString ReportTitle = QStringLiteral("LaTeX-Fehlerbericht");
inline const QString ReportTask = QStringLiteral("Aufgabe");
inline const QString ReportPath = QStringLiteral("Pfad");
inline const QString ReportSheet = QStringLiteral("Blatt");
inline const QString ReportFile = QStringLiteral("Datei");
inline const QString ReportLine = QStringLiteral("Zeile");
inline const QString ReportError = QStringLiteral("Fehler");
inline const QString ReportClose = QStringLiteral("Schließen");
inline const QString NoTasksToBuild = QStringLiteral("Alle PDFs hier sind aktuell.");
// "LaTeX-Fehler in Aufgabe.tex, Zeile 7: Undefined control sequence."; line 0: no line
QString LatexErrorAt(const QString &file, int line, const QString &message);
// The item of the progress window: "Aufgabe k von n" with the task at work
QString BatchItem(int number, int total, const QString &label, const QString &relPath);
// The report's introduction: how many of how many tasks failed
QString ReportIntro(int failed, int total);
QString BatchDone(int tasks, qint64 milliseconds);
QString BatchCanceled(int tasks, int total);
// Reasons in the report when no LaTeX error explains a failure
inline const QString NoDviMade = QStringLiteral("LaTeX hat keine Seite erzeugt.");
inline const QString NoPsMade = QStringLiteral("dvips hat keine PostScript-Datei erzeugt.");
inline const QString NoPdfMade = QStringLiteral("Ghostscript hat kein vollständiges PDF erzeugt.");
QString ProgramNotStarted(const QString &program);
QString PdfNotInstalled(const QString &reason);
QString NotAPlainFile(const QString &name);
inline const QString TaskOutsideRoot = QStringLiteral("Das Aufgabenverzeichnis liegt außerhalb der Sammlung.");

// Real collections: encodings, checks before long runs, copies
// Up to 20 items, one per line and indented, then "… und N weitere".
QString ShortList(const QStringList &items);
// An item of such a list: "path: reason".
QString FileProblem(const QString &path, const QString &reason);
inline const QString SourceWithoutText = QStringLiteral("leer oder nur Kommentarzeilen");
QString BooksUnusableSources(const QStringList &problems);
QString BooksMissingTasks(const QStringList &tasks);
inline const QString TaskWithoutProblem =
    QStringLiteral("keine Aufgabe.tex (oder der Link führt zu keiner Aufgabe)");
QString WorksheetUnusableSources(const QStringList &problems);
inline const QString WrapperWithoutPreamble = QStringLiteral(
    "enthält kein \\begin{document}, und es gibt keine Kopfdateien im Verzeichnis .blatt");
QString EbookPiecesMissing(const QStringList &missing);
QString WebPdfsMissing(int count, const QStringList &tasks);
QString CopyTemplatesMissing(const QStringList &missing);
// Items of CopyTemplatesMissing: "Die Vorlage … fehlt", and a task's Aufgabe.pdf
QString TemplateMissing(const QString &path);
QString ProblemPdfMissing(const QString &path);
QString NoCollectionHere(const QString &dir);
// "31 Aufgaben gesetzt, 2 mit Fehlern, 124,3 s"
QString BatchSummary(int built, int failed, qint64 milliseconds);
// A batch row for a task left without one of its PDFs
QString PdfNotThere(const QString &pdf);

} // namespace Texts
