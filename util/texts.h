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
inline const QString PdfRemake = QStringLiteral("PDFs neu erzeugen");
inline const QString PdfMake = QStringLiteral("PDFs erzeugen");
inline const QString SaveFile = QStringLiteral("Datei speichern");
inline const QString NewEntry = QStringLiteral("Neuer Eintrag");
inline const QString CopyToClipboard = QStringLiteral("Datei ins Clipboard");
inline const QString ReloadTree = QStringLiteral("Struktur neu einlesen");
inline const QString Help = QStringLiteral("Hilfe");
inline const QString PopupInitial = QStringLiteral("1");

// Usage message of the command line: the head line, then one line per switch (the
// switch table says which and in what order), joined by LF CR.
inline const QString UsageHead = QStringLiteral("Aufruf: Zettora [ /c | /s | /z | /u ] [ /p ]");
inline const QString UsageCopy = QStringLiteral("/c   -  Legt eine Kopie in einem einzugebendem Verzeichns ab");
inline const QString UsageCopyStudents = QStringLiteral("/s   -  wie /c, aber ohne Lösungen (für Studenten)");
inline const QString UsageZip = QStringLiteral("/z   -  legt Zip-Datei mit allen Daten in anzugebendem Verzeichnis ab");
inline const QString UsageZipStudents = QStringLiteral("/u   -  wie /z, aber ohne Lösungen (für Studenten)");
inline const QString UsageOnlyPdf = QStringLiteral("/p   -  kopiert nur PDFs, keine LaTeX-Quellen u. ä.");
inline const QString UsageHelp = QStringLiteral("/h   -  diese Hilfe");

// Settings
QString NoSectionForPc(const QString &pcName);
QString OfferSettingsFile();
inline const QString ChooseDataFolder = QStringLiteral("Datenverzeichnis wählen...");
inline const QString SettingsWritten = QStringLiteral("Zettora.ini wurde geschrieben");
QString SettingsNotWritten(const QString &reason);

// Selection and editing
// Leaving an edited source: Speichern / Verwerfen / Abbrechen.
QString SaveOrDiscardChanges(const QString &fileName);
inline const QString SaveButton = QStringLiteral("&Speichern");
inline const QString DiscardButton = QStringLiteral("&Verwerfen");
QString CannotReadFile(const QString &path, const QString &reason);
QString CannotWriteFile(const QString &path, const QString &reason);

// Damaged and hostile files
inline const QString NotARegularFile
    = QStringLiteral("Das ist keine gewöhnliche Datei (sondern z. B. eine Pipe oder ein Gerät).");
// Why a file in the collection is not written: a link leads out of it (or nowhere).
inline const QString LeadsOutOfCollection = QStringLiteral(
    "Der Pfad führt über einen symbolischen Link aus der Sammlung hinaus oder ins Leere; "
    "Zettora schreibt nur innerhalb der Sammlung.");
// An operation that writes several files and found these refused before the first:
// nothing was written.
QString WritesRefused(const QStringList &paths);
// Sizes in MB, rounded up.
QString FileTooLarge(qint64 size, qint64 limit);
// A source whose bytes the editor could not give back unchanged.
QString SourceReadOnly(const QString &path);
QString BackupKept(const QString &backupPath);
// An in-place write refused because the old content could not be put aside first.
QString NoRecoveryCopy(const QString &reason);
// At the start, for files a run ended on while writing them in place.
QString UnfinishedSaveItem(const QString &path, const QString &oldTextFile);
QString UnfinishedSaves(const QStringList &items);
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

// Versions: the git features. Failures name the reason and what to set up.
inline const QString VersionsMenu = QStringLiteral("&Versionen");
inline const QString VersionsSetUp = QStringLiteral("Versionsverwaltung einrichten…");
inline const QString VersionsConnect = QStringLiteral("Mit Server verbinden…");
inline const QString VersionsClone = QStringLiteral("Sammlung vom Server holen…");
inline const QString VersionsSave = QStringLiteral("Version sichern…");
inline const QString VersionsHistory = QStringLiteral("Verlauf");
inline const QString VersionsSync = QStringLiteral("Abgleichen");
inline const QString RestoreVersion = QStringLiteral("Diese Fassung wiederherstellen");
inline const QString KeepMine = QStringLiteral("Meine Fassung");
QString KeepTheirs(const QString &name);
inline const QString EditBoth = QStringLiteral("Beide bearbeiten");
inline const QString SyncCancel = QStringLiteral("Abbrechen");
inline const QString SyncFinish = QStringLiteral("Abgleich abschließen");
QString GitNotStarted(const QString &startFailure);
inline const QString GitCanceled = QStringLiteral("Abgebrochen. Die Sammlung ist so, wie sie vorher war.");
inline const QString GitAccessDenied = QStringLiteral(
    "Der Server hat den Zugriff verweigert.\r\n"
    "Zettora fragt nie nach einem Passwort. Richten Sie für den Server einen SSH-Schlüssel ein "
    "(und laden Sie ihn in den SSH-Agenten) oder, bei einer https-Adresse, einen "
    "Zugangsdaten-Helfer von git (credential helper), und versuchen Sie es dann erneut.");
inline const QString GitNoNetwork = QStringLiteral(
    "Der Server ist nicht erreichbar (kein Netzwerk oder falsche Adresse). "
    "Die Sammlung ist unverändert; bitte versuchen Sie es später erneut.");
QString GitLocked(const QString &lockFile);
inline const QString GitDiskFull = QStringLiteral(
    "Der Datenträger ist voll. Die Sammlung ist unverändert; bitte schaffen Sie Platz und "
    "versuchen Sie es erneut.");
inline const QString GitDiverged = QStringLiteral(
    "Der Server hat die Versionen nicht angenommen: dort liegen inzwischen andere Versionen "
    "(die Verläufe sind auseinandergelaufen). Bitte gleichen Sie erneut ab.");
inline const QString GitNoRemoteRepository = QStringLiteral(
    "Unter der angegebenen Adresse liegt keine Sammlung mit Versionen (kein git-Repository).");
QString GitFailed(const QString &gitLine);
inline const QString NoServer = QStringLiteral(
    "Diese Sammlung ist mit keinem Server verbunden. Bitte wählen Sie zuerst „Mit Server verbinden…“.");
inline const QString NotUnderVersions = QStringLiteral(
    "Für diese Sammlung ist keine Versionsverwaltung eingerichtet.");
inline const QString AlreadyUnderVersions = QStringLiteral(
    "Die Sammlung liegt bereits in einer Versionsverwaltung.");
inline const QString NothingToSave = QStringLiteral("Seit der letzten Version wurde nichts geändert.");
inline const QString IdentityMissing = QStringLiteral(
    "Bitte geben Sie Ihren Namen und Ihre E-Mail-Adresse an: sie stehen bei jeder Version, die Sie sichern.");
inline const QString AuthorName = QStringLiteral("Name");
inline const QString AuthorEmail = QStringLiteral("E-Mail");
inline const QString VersionMessage = QStringLiteral("Was wurde geändert?");
inline const QString ChangedTasks = QStringLiteral("Geänderte Aufgaben");
inline const QString UnsavedBeforeSync = QStringLiteral(
    "Im Editor steht ungespeicherter Text. Bitte speichern oder verwerfen Sie ihn vor dem Abgleich; "
    "es wurde nichts abgeglichen.");
inline const QString SyncTitle = QStringLiteral("Abgleichen mit dem Server");
inline const QString SyncDone = QStringLiteral("Der Abgleich mit dem Server ist abgeschlossen.");
inline const QString ConflictsTitle = QStringLiteral("Konflikte beim Abgleich");
inline const QString ConflictsExplained = QStringLiteral(
    "Diese Aufgaben wurden hier und von Kollegen geändert. Bitte entscheiden Sie für jede, "
    "welche Fassung gilt. Bis alle entschieden sind, wird nichts zum Server geschickt.");
inline const QString ConflictsOpen = QStringLiteral(
    "Noch sind nicht alle Konflikte entschieden; es wurde nichts zum Server geschickt.");
// Files that still hold git's raw conflict marks, one a line
QString ConflictMarksLeft(const QStringList &files);
inline const QString LocalChangesMessage = QStringLiteral("Lokale Änderungen vor dem Abgleich");
inline const QString MergeMessage = QStringLiteral("Abgleich mit dem Server");
inline const QString FirstVersionMessage = QStringLiteral("Erste Version der Sammlung");
QString RestoredMessage(const QString &when);
// The comment lines around both texts of a source that both sides changed
inline const QString BothMine = QStringLiteral("% ===== Meine Fassung =====");
QString BothTheirs(const QString &name);
inline const QString BothEnd = QStringLiteral("% ===== Ende der beiden Fassungen =====");
inline const QString OtherSide = QStringLiteral("Kollegin/Kollege");
inline const QString CloneFolderTitle = QStringLiteral("Ordner für die Sammlung vom Server wählen");
QString CloneTargetNotEmpty(const QString &dir);
inline const QString ServerAddress = QStringLiteral("Adresse des Servers (Pfad zu einem git-Repository oder URL)");
// Change marks in the tree
inline const QString ChangeModified = QStringLiteral("geändert");
inline const QString ChangeAdded = QStringLiteral("neu");
inline const QString ChangeDeleted = QStringLiteral("gelöscht");
inline const QString ChangeRenamed = QStringLiteral("verschoben oder umbenannt");
inline const QString ChangeConflicted = QStringLiteral("im Konflikt");
QString TaskChangedTip(const QStringList &kinds);
inline const QString TopicChangedTip = QStringLiteral("Enthält Änderungen seit der letzten gesicherten Version");
inline const QString HistoryTitle = QStringLiteral("Verlauf");
inline const QString NoHistory = QStringLiteral("Davon gibt es noch keine gesicherte Version.");
inline const QString FileUnchanged = QStringLiteral("In dieser Version unverändert.");
inline const QString HistoryDate = QStringLiteral("Datum");
inline const QString HistoryAuthor = QStringLiteral("Autor");
inline const QString HistoryMessage = QStringLiteral("Beschreibung");
inline const QString VersionPdf = QStringLiteral("PDF dieser Fassung");
QString HistoryOf(const QString &label);
QString RestoreAsked(const QString &label, const QString &when);
inline const QString SaveVersionButton = QStringLiteral("Sichern");
inline const QString SettleOpen = QStringLiteral("offen");
QString ConflictRow(const QString &label, const QString &state);
QString CloneDone(const QString &dir);
inline const QString ConnectDone = QStringLiteral("Die Sammlung liegt jetzt auch auf dem Server.");
inline const QString SetUpDone = QStringLiteral("Die Versionsverwaltung ist eingerichtet; die erste Version ist gesichert.");
inline const QString BothInEditor = QStringLiteral(
    "Beide Fassungen stehen jetzt untereinander in der Datei, jede unter einer Kommentarzeile. "
    "Bitte bearbeiten und speichern Sie sie im Editor (und setzen Sie die PDFs neu), dann "
    "„Abgleich abschließen“.");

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
// The chooser's title names the output: "Ziel für die Kopie ohne Lösungen, nur PDFs"
QString DestinationTitle(bool archive, bool noSolutions, bool onlyPdf);
// Asked before an earlier copy or archive is replaced; the default answer is No.
QString ReplaceCopy(const QString &copyDir, bool noSolutions, bool onlyPdf);
QString ReplaceArchive(const QString &archive, bool noSolutions, bool onlyPdf);
// The end messages: the old first line, then where the output is and what it holds.
QString CopyDone(const QString &copyDir, bool noSolutions, bool onlyPdf);
QString ArchiveDone(const QString &archive, bool noSolutions, bool onlyPdf);
inline const QString OpenFolder = QStringLiteral("Ordner öffnen");
// The finished copy could not take the place of the earlier one, which stays.
QString CopyNotPlaced(const QString &copyDir, const QString &reason);
// The new copy is in place, but what is left of the earlier one is not gone.
QString OldCopyNotRemoved(const QString &copyDir, const QString &rest, const QString &reason);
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
inline const QString LinkToSolution = QStringLiteral("Der Verweis führt zu einer Lösung.");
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
// Put into the solution sheet in place of an empty solution.
inline const QString WorksheetNoSolution = QStringLiteral("Zu dieser Aufgabe gibt es keine Lösung.");
QString WorksheetFolderFailed(const QString &path, const QString &reason);
QString WorksheetWithoutTeX(const QString &folder);

// Publishing: books, web page, e-book
inline const QString OutsideCollection = QStringLiteral("Die Datei liegt außerhalb der Sammlung.");
// A collection file too large to be published; sizes in MB, rounded up
QString PublishSourceTooLarge(qint64 size, qint64 limit);
inline const QString EbookTitle = QStringLiteral("E-Book-Seiten erzeugen");
inline const QString ProblemHtmlFailed = QStringLiteral("Fehler beim Erzeugen von UebAufg.html");
QString SolutionHtmlFailed();

// New entries: the creation dialog and the link chooser
inline const QString NewEntryCaption = QStringLiteral("Was möchten Sie anlegen?");
inline const QString NewEntryPrompt =
    QStringLiteral("&Name des Themas oder Beschreibung der Aufgabe:");
inline const QString NewTopicBeside = QStringLiteral("Ein neues &Thema auf gleicher Ebene");
inline const QString NewTopicInside = QStringLiteral("Ein neues &Unterthema");
inline const QString NewTask = QStringLiteral("Eine neue &Aufgabe");
inline const QString NewLink = QStringLiteral("Einen &Verweis auf eine vorhandene Aufgabe");
inline const QString NewNothing = QStringLiteral("&Gar nichts");
inline const QString CannotCreateEntryDirectory = QStringLiteral("Verzeichnis kann nicht angelegt werden!");
// A topic whose name exists already or is no folder name on every system
QString CannotCreateTopic(const QString &name);
inline const QString NoTaskChosen = QStringLiteral("Sie haben keine Aufgabe ausgewählt!");
inline const QString LinkChooserCaption =
    QStringLiteral("Wählen Sie die zu verküpfende Aufgabe durch Doppelklick.");
inline const QString LinkChooserSearch = QStringLiteral("&Suchen:");
inline const QString LinkChooserOk = QStringLiteral("&OK");
inline const QString LinkChooserCancel = QStringLiteral("&Abbrechen");

// Typesetting many tasks at once, and LaTeX errors
inline const QString BuildStalePdfs = QStringLiteral("Alle PDFs hier erzeugen");
inline const QString BuildAllPdfs = QStringLiteral("Alle PDFs hier neu erzeugen (auch aktuelle)");
inline const QString BuildCollectionPdfs = QStringLiteral("Alle PDFs der Sammlung erzeugen");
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
inline const QString NoCollectionTasksToBuild = QStringLiteral("Alle PDFs der Sammlung sind aktuell.");
// "LaTeX-Fehler in Aufgabe.tex, Zeile 7: Undefined control sequence."; line 0: no line
QString LatexErrorAt(const QString &file, int line, const QString &message);
// The item of the progress window: the task at work, its label over its folder (the
// window's count line says how far the run is)
QString BatchItem(const QString &label, const QString &relPath);
// The report's introduction: how many of how many tasks failed
QString ReportIntro(int failed, int total);
QString BatchDone(int tasks, qint64 milliseconds);
QString BatchCanceled(int tasks, int total);
// Reasons in the report when no LaTeX error explains a failure
inline const QString NoDviMade = QStringLiteral("LaTeX hat keine Seite erzeugt.");
// No page because the task's source holds nothing to typeset: "Aufgabe.tex ist leer"
QString SourceEmpty(const QString &name);
QString SourceOnlyComments(const QString &name);
// An e-book page that was not made, or shows nothing
inline const QString EbookNoPage = QStringLiteral("tex4ht hat keine HTML-Seite erzeugt.");
inline const QString EbookPageEmpty = QStringLiteral("Die HTML-Seite ist leer.");
QString EbookPageNotHtml(const QString &wrapper);
inline const QString NoPsMade = QStringLiteral("dvips hat keine PostScript-Datei erzeugt.");
inline const QString NoPdfMade = QStringLiteral("Ghostscript hat kein vollständiges PDF erzeugt.");
QString ProgramNotStarted(const QString &program);
QString PdfNotInstalled(const QString &reason);
QString NotAPlainFile(const QString &name);
inline const QString TaskOutsideRoot = QStringLiteral("Das Aufgabenverzeichnis liegt außerhalb der Sammlung.");

// Renaming, moving, copying and deleting entries; label and full-text search
inline const QString Rename = QStringLiteral("Umbenennen");
inline const QString CopyTask = QStringLiteral("Aufgabe kopieren");
inline const QString Delete = QStringLiteral("Löschen");
inline const QString CopySuffix = QStringLiteral(" (Kopie)");
inline const QString MoveStep = QStringLiteral("Verschieben");
inline const QString NewEntryStep = QStringLiteral("Neuer Eintrag");
// The same in the menu bar, with their keys
inline const QString MenuRename = QStringLiteral("&Umbenennen");
inline const QString MenuCut = QStringLiteral("&Ausschneiden");
inline const QString MenuCopyEntry = QStringLiteral("&Kopieren");
inline const QString MenuPaste = QStringLiteral("Ein&fügen");
inline const QString MenuCopyTask = QStringLiteral("Aufgabe k&opieren");
inline const QString MenuDelete = QStringLiteral("&Löschen");
inline const QString MenuUndo = QStringLiteral("&Rückgängig");
inline const QString MenuRedo = QStringLiteral("&Wiederholen");
// "Rückgängig: Umbenennen"
QString MenuUndoStep(const QString &step);
QString MenuRedoStep(const QString &step);
inline const QString RenameTaskPrompt = QStringLiteral("Neue Bezeichnung der Aufgabe:");
inline const QString RenameTopicPrompt = QStringLiteral("Neuer Name des Themas:");
inline const QString MoveOnlyIntoTopic = QStringLiteral("Aufgaben und Themen lassen sich nur in ein Thema verschieben.");
inline const QString MoveIntoItself = QStringLiteral("Ein Thema kann nicht in sich selbst oder in eines seiner Unterthemen verschoben werden.");
inline const QString TrashLinksToo = QStringLiteral("Sollen diese Verweise ebenfalls in den Papierkorb?");
inline const QString NoHits = QStringLiteral("Keine Treffer");
// Beside the label search field: which hit is selected, of how many
QString SearchHitOf(int hit, int count);
inline const QString NextHit = QStringLiteral("Nächster Treffer");
inline const QString PreviousHit = QStringLiteral("Voriger Treffer");
inline const QString FullTextTitle = QStringLiteral("Volltextsuche");
inline const QString FullTextSearch = QStringLiteral("Suchen");
inline const QString FullTextStop = QStringLiteral("Abbrechen");
inline const QString FullTextRegex = QStringLiteral("Regulärer Ausdruck");
inline const QString FullTextInSources = QStringLiteral("Im Text suchen");
inline const QString FullTextColumnTask = QStringLiteral("Aufgabe");
inline const QString FullTextColumnPath = QStringLiteral("Pfad");
inline const QString FullTextColumnFile = QStringLiteral("Datei");
inline const QString FullTextColumnLine = QStringLiteral("Zeile");
inline const QString FullTextColumnText = QStringLiteral("Text");
QString ChangedOnDisk(const QString &path);
QString OutsideTheCollection(const QString &path);
QString InvalidTopicName(const QString &name);
QString NameTaken(const QString &name);
QString CannotMoveEntry(const QString &from, const QString &to, const QString &reason);
QString LinksNotFollowed(const QStringList &files);
QString CannotCopyTask(const QString &path, const QString &reason);
QString TrashQuestion(const QString &label, const QString &relPath, const QStringList &links);
QString CannotTrash(const QString &path);
QString CannotRestoreFromTrash(const QString &path);
QString LinkTarget(const QString &path);
QString BadRegex(const QString &reason);
QString FullTextStatus(int hits, int files, bool running);
// The main window's menu bar ("&" marks the mnemonic)
inline const QString MenuFile = QStringLiteral("&Datei");
inline const QString MenuCollection = QStringLiteral("&Sammlung");
inline const QString MenuView = QStringLiteral("&Ansicht");
inline const QString MenuHelpMenu = QStringLiteral("&Hilfe");
inline const QString MenuSave = QStringLiteral("&Speichern");
inline const QString MenuReloadFile = QStringLiteral("Datei neu &laden");
inline const QString MenuQuit = QStringLiteral("&Beenden");
inline const QString MenuNewEntry = QStringLiteral("&Neuer Eintrag …");
inline const QString MenuReloadTree = QStringLiteral("Struktur neu &einlesen");
inline const QString MenuBuildStale = QStringLiteral("Alle &PDFs hier erzeugen");
inline const QString MenuBuildAll = QStringLiteral("Alle PDFs hier neu e&rzeugen (auch aktuelle)");
inline const QString MenuBuildCollection = QStringLiteral("Alle PDFs der Sa&mmlung erzeugen");
inline const QString MenuShowWorksheet = QStringLiteral("&Arbeitsblatt anzeigen");
inline const QString MenuBooks = QStringLiteral("&Bücher schreiben");
inline const QString MenuTypesetBooks = QStringLiteral("Bücher setzen");
inline const QString MenuWeb = QStringLiteral("&Webseite schreiben");
inline const QString MenuEbook = QStringLiteral("E-Book-&Seiten erzeugen");
inline const QString MenuCopy = QStringLiteral("&Kopie …");
inline const QString MenuCopyPdf = QStringLiteral("Kopie, nur PDFs …");
inline const QString MenuCopyNoSolutions = QStringLiteral("Kopie &ohne Lösungen …");
inline const QString MenuCopyNoSolutionsPdf = QStringLiteral("Kopie ohne Lösungen, nur PDFs …");
inline const QString MenuArchive = QStringLiteral("Arc&hiv …");
inline const QString MenuArchivePdf = QStringLiteral("Archiv, nur PDFs …");
inline const QString MenuArchiveNoSolutions = QStringLiteral("Archiv ohne &Lösungen …");
inline const QString MenuArchiveNoSolutionsPdf = QStringLiteral("Archiv ohne Lösungen, nur PDFs …");
inline const QString MenuOpenCloseTree = QStringLiteral("Baum ö&ffnen / schließen");
inline const QString MenuHelp = QStringLiteral("&Hilfe");
// Without a display: a command that needs a window
inline const QString NeedsDisplay = QStringLiteral(
    "Zettora braucht hierfür eine grafische Oberfläche, es ist aber keine Anzeige erreichbar (DISPLAY oder WAYLAND_DISPLAY).");

} // namespace Texts

// The daily loop: the source editor, LaTeX errors, the document view
namespace Texts {
// German names of TeX's common errors, shown before TeX's own text
inline const QString TexUndefinedCommand = QStringLiteral("Unbekannter Befehl");
// "Unbekannter Befehl \Rmn"
QString TexUndefinedCommandNamed(const QString &command);
inline const QString TexEnvironmentNotClosed = QStringLiteral("Umgebung nicht geschlossen");
inline const QString TexEnvironmentMismatch = QStringLiteral("Umgebung falsch geschlossen");
inline const QString TexUnknownEnvironment = QStringLiteral("Unbekannte Umgebung");
inline const QString TexMathNotEnded = QStringLiteral("Mathe-Modus nicht beendet");
inline const QString TexFileNotFound = QStringLiteral("Datei nicht gefunden");
inline const QString TexLineTooLong = QStringLiteral("Zeile zu lang");
inline const QString TexArgumentNotEnded = QStringLiteral("Klammer } fehlt, das Argument endet nicht");
inline const QString TexParagraphInArgument = QStringLiteral("Leerzeile im Argument, wohl fehlt eine Klammer }");
inline const QString TexMissingClosingBrace = QStringLiteral("Klammer } fehlt");
inline const QString TexMissingOpeningBrace = QStringLiteral("Klammer { fehlt");
inline const QString TexExtraBrace = QStringLiteral("Klammer } zu viel");
inline const QString TexMisplacedAmpersand = QStringLiteral("& außerhalb einer Tabelle");
inline const QString TexTooManyColumns = QStringLiteral("Zu viele Spalten in der Tabellenzeile");
inline const QString TexDoubleScript = QStringLiteral("Doppelter Exponent oder Index");
inline const QString TexLonelyItem = QStringLiteral("\\item außerhalb einer Liste");
inline const QString TexNoLineToEnd = QStringLiteral("Zeilenumbruch ohne Text davor");
inline const QString TexMissingNumber = QStringLiteral("Zahl fehlt");
inline const QString TexIllegalUnit = QStringLiteral("Ungültige Maßeinheit");
inline const QString TexCapacityExceeded = QStringLiteral("Speicher von TeX erschöpft (Endlosschleife?)");
inline const QString TexEmergencyStop = QStringLiteral("LaTeX hat abgebrochen");
// "Umgebung nicht geschlossen – LaTeX Error: …": the German name, then TeX's text
QString TexErrorWithExplanation(const QString &explanation, const QString &message);
// A failed latex run whose log names no error: the log's last lines follow
QString LatexFailedWithoutError(const QString &logTail);
// The typesetting record ("Protokoll")
inline const QString ProtocolTitle = QStringLiteral("Protokoll");
inline const QString ProtocolButton = QStringLiteral("Protokoll");
inline const QString ProtocolNone = QStringLiteral("Die ausgewählte Aufgabe wurde in dieser Sitzung noch nicht gesetzt.");
inline const QString ProtocolLogExcerpt = QStringLiteral("Aus dem Protokoll von LaTeX:");
// exitCode: the program's, or this one
inline constexpr int ProtocolCrashed = -1;
QString ProtocolStep(const QString &program, const QString &arguments, int exitCode);
QString ProtocolNotStarted(const QString &program, const QString &arguments);
inline const QString GoToSource = QStringLiteral("Zur Stelle");
inline const QString Ok = QStringLiteral("OK");
// Saving a file that changed on disk since it was loaded
inline const QString FileChangedOnDisk = QStringLiteral(
    "Die Datei wurde inzwischen außerhalb von Zettora geändert. Trotzdem speichern?");
inline const QString FileDeletedOnDisk = QStringLiteral(
    "Die Datei wurde inzwischen außerhalb von Zettora gelöscht. Trotzdem speichern?");
inline const QString SaveAnyway = QStringLiteral("Speichern");
inline const QString ReloadFromDisk = QStringLiteral("Datei neu laden");
// The source in the editor was changed on disk by someone else; edited: it has unsaved text
QString SourceChangedOutside(const QString &path, bool edited);
// The find and replace bar, go to line
inline const QString FindLabel = QStringLiteral("Suchen:");
inline const QString ReplaceLabel = QStringLiteral("Ersetzen durch:");
inline const QString FindNext = QStringLiteral("Weiter");
inline const QString FindPrevious = QStringLiteral("Zurück");
inline const QString ReplaceOne = QStringLiteral("Ersetzen");
inline const QString ReplaceAll = QStringLiteral("Alle ersetzen");
inline const QString MatchCase = QStringLiteral("Groß/klein");
inline const QString CloseBar = QStringLiteral("Schließen");
inline const QString NotFound = QStringLiteral("Nicht gefunden");
QString Replaced(int count);
inline const QString GoToLineTitle = QStringLiteral("Gehe zu Zeile");
QString GoToLinePrompt(int lines);
// The document view
inline const QString ZoomIn = QStringLiteral("Vergrößern");
inline const QString ZoomOut = QStringLiteral("Verkleinern");
inline const QString FitWidth = QStringLiteral("Seitenbreite");
inline const QString FitPage = QStringLiteral("Ganze Seite");
inline const QString PreviousPage = QStringLiteral("Vorige Seite");
inline const QString NextPage = QStringLiteral("Nächste Seite");
inline const QString PageLabel = QStringLiteral("Seite");
QString PageOf(int pages);
inline const QString PrintPdf = QStringLiteral("Drucken …");
inline const QString OpenInPdfViewer = QStringLiteral("Im PDF-Betrachter öffnen");
inline const QString NoPdfViewer = QStringLiteral(
    "Auf diesem Rechner ist kein Programm für PDF-Dateien eingerichtet. Richten Sie in den "
    "Einstellungen des Desktops einen PDF-Betrachter als Standardprogramm ein.");
inline const QString PrintFailed = QStringLiteral("Das Dokument konnte nicht gedruckt werden.");
// The menu entries and the window title of the editor
inline const QString MenuEdit = QStringLiteral("&Bearbeiten");
inline const QString MenuFind = QStringLiteral("&Suchen …");
inline const QString MenuReplace = QStringLiteral("&Ersetzen …");
inline const QString MenuGoToLine = QStringLiteral("&Gehe zu Zeile …");
inline const QString MenuRebuildTask = QStringLiteral("PDFs der Aufgabe neu &erzeugen");
inline const QString MenuProtocol = QStringLiteral("&Protokoll");
inline const QString MenuZoomIn = QStringLiteral("PDF &vergrößern");
inline const QString MenuZoomOut = QStringLiteral("PDF ver&kleinern");
inline const QString MenuFitWidth = QStringLiteral("PDF auf Seiten&breite");
inline const QString MenuFitPage = QStringLiteral("PDF als ganze &Seite");
inline const QString MenuPrint = QStringLiteral("PDF &drucken …");
inline const QString MenuOpenInViewer = QStringLiteral("PDF im PDF-Be&trachter öffnen");
// "Aufgabe.tex* – Zettora" while the editor's text differs from the file
QString EditedTitle(const QString &fileName);
// Real collections: encodings, checks before long runs, copies
// Up to 20 items, one per line and indented, then "… und N weitere".
QString ShortList(const QStringList &items);
// An item of such a list: "path: reason".
QString FileProblem(const QString &path, const QString &reason);
inline const QString SourceWithoutText = QStringLiteral("leer oder nur Kommentarzeilen");
QString BooksUnusableSources(const QStringList &problems);
// The books' check: what keeps a task out of the books, asked with these buttons
QString BooksUnusableTasks(const QStringList &problems);
inline const QString BooksGoOnWithout = QStringLiteral("Ohne diese Aufgaben fortfahren");
inline const QString TaskWithoutProblem =
    QStringLiteral("keine Aufgabe.tex (oder der Link führt zu keiner Aufgabe)");
// "Bild „csr-matrix“ fehlt"
QString PictureMissing(const QString &name);
// A picture latex with dvips cannot place and that cannot be made EPS: "Bild „plot.png“
// lässt sich nicht in EPS umwandeln: <why>"
QString PictureNotConvertible(const QString &name, const QString &why);
inline const QString PictureNotReadable = QStringLiteral("die Datei ist beschädigt oder kein Bild dieser Art");
inline const QString PictureKindUnsupported =
    QStringLiteral("diese JPEG-Art (verlustfrei, arithmetisch oder 12 Bit) kann PostScript nicht lesen");
inline const QString PictureTooLarge = QStringLiteral("das Bild ist zu groß");
inline const QString PictureNotConverted = QStringLiteral("Ghostscript hat keine EPS-Datei daraus gemacht");
// The check in the report window: its title and introduction
inline const QString BooksCheckTitle = QStringLiteral("Bücher: Dateien, die nicht zu gebrauchen sind");
QString BooksCheckIntro(int files, int tasks);
// Where the books are, and how many tasks were left out
QString BooksWritten(const QString &bookDir, int leftOut);
inline const QString BooksTypesetTitle = QStringLiteral("Bücher setzen");
QString BooksTypeset(const QString &bookDir, int leftOut);
// A book with a LaTeX error; the report names the place
QString BooksNotTypeset(int failed, const QString &bookDir);
inline const QString BooksTypesetCanceled = QStringLiteral("Das Setzen der Bücher wurde abgebrochen.");
inline const QString OpenPdf = QStringLiteral("PDF öffnen");
QString WorksheetUnusableSources(const QStringList &problems);
// The sources without text of a sheet, "path: reason" one a line, and whether to go on.
QString WorksheetSourcesWithoutText(const QStringList &sources);
inline const QString WrapperWithoutPreamble = QStringLiteral(
    "enthält kein \\begin{document}, und es gibt keine Kopfdateien im Verzeichnis .blatt");
QString EbookPiecesMissing(const QStringList &missing);
// Asked before an e-book run whose wrappers do not load tex4ht
QString EbookWithoutTex4ht(const QStringList &wrappers);
// The end of an e-book run: the folder, pages made, tasks in the report
QString EbookWritten(const QString &dir, int pages, int failedTasks, int done, int total, bool canceled);
// Without the report window: "A/_001/A_00001.html: reason" per row
QString EbookPagesFailed(const QStringList &rows);
QString WebPdfsMissing(int count, const QStringList &tasks);
// The end of "Webseite schreiben": where the page is, then the downloads it links that
// are still missing, one item each ("Zettora.zip: …")
QString WebWritten(const QString &dir, const QString &page, const QString &index, const QStringList &downloads);
QString WebArchiveMissing(const QString &name);
QString WebBookPdfMissing(const QString &name, const QString &bookPdf);
QString WebFilesNotWritten(const QStringList &problems);
inline const QString OpenInBrowser = QStringLiteral("Im Browser öffnen");
QString CopyTemplatesMissing(const QStringList &missing);
// Items of CopyTemplatesMissing: "Die Vorlage … fehlt", and a task's Aufgabe.pdf
QString TemplateMissing(const QString &path);
QString ProblemPdfMissing(const QString &path);
// ... and where it is a link to a solution, which no student gets
QString TemplateIsSolution(const QString &path);
QString ProblemPdfIsSolution(const QString &path);
QString NoCollectionHere(const QString &dir);
// "31 Aufgaben gesetzt, 2 mit Fehlern, 124,3 s"
QString BatchSummary(int built, int failed, qint64 milliseconds);
// A batch row for a task left without one of its PDFs
QString PdfNotThere(const QString &pdf);

} // namespace Texts
