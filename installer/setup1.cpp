/*
 * Runs the installer's two-step dialog. In step 1 the user types the target folder or picks it
 * from a mounted volume's folder list, and chooses the two associations. The first Next shows step
 * 2, with the view mode and the progress bar, and the next press runs finalize. finalize checks
 * the target in turn, creates the folders, and has an InstallUndo keep every file that will be
 * written; it then lets install register, copy, write the view-mode setting, record the files and
 * build the menu. A failure from install rolls all of it back and leaves the window open; success
 * clears Failed and closes, and closeEvent reports the outcome from Failed.
 */
#include "installer/setup1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStorageInfo>
#include <QVBoxLayout>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "installer/icon_theme.h"
#include "installer/install_steps.h"
#include "installer/install_undo.h"
#include "installer/setup_widgets.h"
#include "installer/view_pictures.h"
#include "platform/exedir.h"
#include "platform/paths.h"
#include "platform/program_groups.h"
#include "platform/prompts.h"
#include "platform/registry.h"
#include "platform/settings.h"

namespace {

const char kCaption[] = "Sonvela Setup";

// Every message goes through the shared prompts object under setup's caption with only an OK
// button; with no icon given it shows none.
void message(const std::string& text, sv::Icon icon = sv::Icon::None) {
    sv::prompts().messageBox(kCaption, text, sv::Buttons::Ok, icon);
}

std::string text(const QLineEdit* e) { return e->text().toStdString(); }

// The top picture: a plain bitmap from setup's resources.
QPixmap topPicture() {
    // If the resource bitmap cannot be decoded, loadFromData leaves the pixmap null and the top
    // label shows no picture.
    const sv::ByteView bmp = sv::topPictureBmp();
    QPixmap pm;
    pm.loadFromData(bmp.data, uint(bmp.size), "BMP");
    return pm;
}

QPixmap toPixmap(const sv::RgbPicture& pic) {
    // The QImage only wraps the decoded bytes, three per pixel with a row stride of width*3.
    // copy() gives the pixmap its own pixels, so it no longer depends on pic's buffer once the
    // caller's picture is gone.
    QImage img(pic.rgb.data(), pic.width, pic.height, pic.width * 3, QImage::Format_RGB888);
    return QPixmap::fromImage(img.copy());
}

} // namespace

TSetup1frm::TSetup1frm(std::vector<std::string> params, QWidget* parent)
    : QDialog(parent), params_(std::move(params)) {
    // buildForm has to run first, because FormCreate fills the combo box, folder list and target
    // box that buildForm creates.
    buildForm();
    FormCreate();
}

TSetup1frm::~TSetup1frm() = default;

void TSetup1frm::buildForm() {
    setWindowTitle(kCaption);
    auto* top = new QVBoxLayout(this);

    Image1 = new QLabel(this);
    Image1->setPixmap(topPicture());
    Image1->setFixedSize(389, 175);
    top->addWidget(Image1, 0, Qt::AlignHCenter);

    auto* grid = new QGridLayout;
    Label1 = new QLabel("&Target directory:", this);
    // FormCreate replaces this text at once with the programs folder followed by "Sonvela/".
    edit1 = new QLineEdit("/sonvela/", this);
    Label1->setBuddy(edit1);
    Label2 = new QLabel("Select a &Unit:", this);
    DriveComboBox1 = new QComboBox(this);
    Label2->setBuddy(DriveComboBox1);
    Label3 = new QLabel("Please select a director&y:", this);
    DirectoryListBox1 = new sv::FolderList(this);
    Label3->setBuddy(DirectoryListBox1);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(edit1, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(DriveComboBox1, 1, 1);
    grid->addWidget(Label3, 2, 0, Qt::AlignTop);
    grid->addWidget(DirectoryListBox1, 2, 1);
    top->addLayout(grid);

    PanelViewMode = new QFrame(this);
    PanelViewMode->setFrameShape(QFrame::StyledPanel);
    auto* panel = new QGridLayout(PanelViewMode);
    Image2 = new QLabel(PanelViewMode);
    Image2->setToolTip("Shows one toolbar at a time: you choose it in the Access Bar at the left of the window.");
    Image3 = new QLabel(PanelViewMode);
    Image3->setToolTip("Shows all the Toolbars that you want, in order that you can have multiple toolbars "
                       "shown simultaneously in the window.");
    // Index 0 is the access bar mode. install turns it into ViewAccessBar=1, and index 1 into 0.
    viewmoderadiogroup = new sv::SetupRadioGroup({"Access Bar View Mode     ", "ToolBars View Mode"}, 2, PanelViewMode);
    viewmoderadiogroup->setItemIndex(0);
    panel->addWidget(Image2, 0, 0, Qt::AlignCenter);
    panel->addWidget(Image3, 0, 1, Qt::AlignCenter);
    panel->addWidget(viewmoderadiogroup, 1, 0, 1, 2);
    // The view-mode panel and the progress bar stay hidden in step 1; Button1Click shows them on
    // the first Next.
    PanelViewMode->hide();
    top->addWidget(PanelViewMode);

    CheckBox1 = new QCheckBox("Set Sonvela as the default audio &editor/player", this);
    CheckBox2 = new QCheckBox("Set Sonvela as the default &CD player", this);
    top->addWidget(CheckBox1);
    top->addWidget(CheckBox2);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->hide();
    Label5 = new QLabel(this);
    top->addWidget(ProgressBar1);
    top->addWidget(Label5);
    // Captions of a removal that this window never carries out.
    Label6 = new QLabel("Deleting Registry entries ...", this);
    Label7 = new QLabel("Deleting program files ...", this);
    Label8 = new QLabel("Deleting Menus ...", this);
    for (QLabel* l : {Label6, Label7, Label8}) {
        l->hide();
        top->addWidget(l);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Button1 = new QPushButton("&Next", this);
    Button2 = new QPushButton("&Cancel", this);
    Button1->setDefault(true);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    top->addLayout(buttons);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    // The status starts at step 1; Button1Click switches it to statusText(2).
    StatusPanel = new QLabel(statusText(1), StatusBar1);
    StatusBar1->addWidget(StatusPanel, 1);
    top->addWidget(StatusBar1);

    // The filter lets Enter, and leaving the box, complete the typed path (see eventFilter).
    edit1->installEventFilter(this);
    connect(DirectoryListBox1, &sv::FolderList::directoryChanged, this, [this] { DirectoryListBox1Change(); });
    // activated fires only for a choice the user makes, so FormCreate's setCurrentIndex does not
    // move the folder list.
    connect(DriveComboBox1, &QComboBox::activated, this, [this] { DriveComboBox1Change(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });

    // The two JPEGs are decoded at construction, before step 2 shows the panel. A picture that
    // fails leaves its label empty after an error message.
    loadViewPictures();
}

// For example, statusText(2) ends with "STEP 2 of 2".
QString TSetup1frm::statusText(int step) const {
    return QString("Sonvela  -  installs the audio editor on this computer  -  STEP %1 of 2").arg(step);
}

void TSetup1frm::loadViewPictures() {
    const std::pair<QLabel*, sv::ByteView> pictures[] = {
        {Image2, sv::accessBarPictureJpeg()},
        {Image3, sv::toolBarsPictureJpeg()},
    };
    for (const auto& [label, jpeg] : pictures) {
        sv::RgbPicture pic;
        // decodeJpeg returns 0 on success. Any other value is reported, for example as "JPEG error
        // #3"; that label keeps no picture and the loop goes on to the next one.
        if (int code = sv::decodeJpeg(jpeg, pic)) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "JPEG error #%d", code);
            message(buf, sv::Icon::Error);
            continue;
        }
        label->setPixmap(toPixmap(pic));
    }
}

void TSetup1frm::FormCreate() {
    // The proposed target is the registered programs folder plus "Sonvela/", or a folder under the
    // user's home when none is registered.
    std::string programs = sv::install::programFilesDir();
    if (programs.empty()) {
        // No folder for programs is registered: the user's own one.
        const char* home = std::getenv("HOME");
        // With HOME unset or empty this gives "/.local/opt".
        programs = std::string(home && *home ? home : "") + "/.local/opt";
    }
    while (programs.size() > 1 && programs.back() == '/') programs.pop_back();
    // copyFiles reads each source file from here, and finalize refuses a target that is this same
    // folder.
    SourceDir = sv::exeDir();

    // "/" always comes first; the root of every valid, ready volume follows, each only once.
    QStringList roots{"/"};
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes())
        if (v.isValid() && v.isReady() && !roots.contains(v.rootPath())) roots << v.rootPath();
    DriveComboBox1->addItems(roots);
    DriveComboBox1->setCurrentIndex(0);
    // The folder list starts at "/", matching index 0 of the combo box.
    DirectoryListBox1->setDirectory("/");

    // TargetDir is not set here; completeTarget reads it from the box when the user presses Enter
    // or leaves the box, and again in finalize.
    edit1->setText(QString::fromStdString(programs + "/Sonvela/"));
    // Failed stays true until finalize succeeds, so closing the window by any other route reports
    // failure.
    Failed = true;
}

bool TSetup1frm::eventFilter(QObject* watched, QEvent* event) {
    // Only edit1 is filtered; events for every other object go straight to the base class.
    if (watched == edit1) {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                edit1KeyPress();
                return true;   // the key goes no further: it never presses Next
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Focus-out events are not consumed. After the path is completed they fall through to
            // the base filter, so the focus change still takes place.
            edit1Exit();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TSetup1frm::completeTarget() {
    // An empty box stays empty: "Finalize" asks for a folder.
    QString t = edit1->text();
    // Adds the trailing slash that copyFiles needs, since it appends each file name directly to
    // TargetDir: "/opt/x" becomes "/opt/x/", while "/opt/x/" stays as it is.
    if (!t.isEmpty() && !t.endsWith('/')) edit1->setText(t + '/');
    TargetDir = text(edit1);
}

void TSetup1frm::edit1KeyPress() { completeTarget(); }

void TSetup1frm::edit1Exit() { completeTarget(); }

void TSetup1frm::DirectoryListBox1Change() {
    const QString dir = DirectoryListBox1->directory();
    // Picking a folder proposes a "sonvela/" subfolder of it: "/" gives "/sonvela/", and "/home/a"
    // gives "/home/a/sonvela/".
    edit1->setText(dir.endsWith('/') ? dir + "sonvela/" : dir + "/sonvela/");
    TargetDir = text(edit1);
}

void TSetup1frm::DriveComboBox1Change() { DirectoryListBox1->setDirectory(DriveComboBox1->currentText()); }

void TSetup1frm::Button2Click() {
    // Cancel and Escape both close with Failed set, so closeEvent reports failure.
    Failed = true;
    close();
}

// Escape ends in close(), as Cancel does, so closeEvent runs and shows the closing message, which
// hiding the dialog alone would skip.
void TSetup1frm::reject() { Button2Click(); }

void TSetup1frm::Button1Click() {
    // The first press only switches the same window to step 2; nothing is installed until the
    // second press.
    if (!step2_) {
        step2_ = true;
        Button1->setText("&Finalize");
        PanelViewMode->show();
        ProgressBar1->show();
        DirectoryListBox1->hide();
        Label3->hide();   // the list's caption, with nothing left to caption
        CheckBox1->hide();
        CheckBox2->hide();
        StatusPanel->setText(statusText(2));
        // The window takes the size of what step 2 shows, instead of keeping
        // the room of the folder list on top of the view-mode panel.
        layout()->activate();
        adjustSize();
        return;
    }
    finalize();
}

void TSetup1frm::creardir(const std::string& path) { sv::install::makeFolders(path); }

void TSetup1frm::progresar(int position, int max) {
    ProgressBar1->setMaximum(max);
    // Sets the scale to max and then the position. A position at or past max shows an empty bar,
    // so progresar(9, 9) leaves the bar at 0.
    ProgressBar1->setValue(position >= max ? 0 : position);
    // repaint() draws at once, because the copy runs without returning to the event loop.
    ProgressBar1->repaint();
}

void TSetup1frm::finalize() {
    // The box may hold text typed without Enter and without leaving the box, so the path is
    // completed here first.
    completeTarget();
    const std::string target = TargetDir;
    if (target.empty()) {
        message("Please type the folder to install Sonvela in.", sv::Icon::Warning);
        return;
    }
    // target is non-empty here, so target[0] exists. A relative path such as "opt/x/" is refused.
    if (target[0] != '/') {
        message("Please type the full path of the folder to install Sonvela in, starting with \"/\".",
                sv::Icon::Warning);
        return;
    }
    // The menu entries, the desktop's defaults and the uninstall entry name
    // the program by its path, one line each.
    if (!sv::install::fitsDesktopEntries(target)) {
        message("Sonvela cannot be installed into " + target +
                    ": the desktop's menu entries cannot name a folder whose name holds a line break or another "
                    "control character, or is not UTF-8 text. Please choose another folder.",
                sv::Icon::Warning);
        return;
    }
    // Only a folder the uninstaller removes files from can take Sonvela:
    // else the removal would leave the program behind.
    if (const std::string refusal = targetRefusal(target); !refusal.empty()) {
        message("Sonvela cannot be installed into " + target + ": " + refusal, sv::Icon::Warning);
        return;
    }
    // Installing over the files being copied would replace each with itself.
    if (sv::dirExists(target) && sv::canonicalPath(target) == sv::canonicalPath(SourceDir)) {
        message("Sonvela cannot be installed into the folder that Setup runs from. Please choose another folder.",
                sv::Icon::Warning);
        return;
    }
    // When mayReplaceFilesIn returns false, it has already told or asked the user, and nothing has
    // been written yet.
    if (!mayReplaceFilesIn(target)) return;
    // What the uninstaller may remove again: the folders that are not there
    // before this installation writes into them, the target among them.
    const std::vector<std::string> created = sv::install::missingFolders(sv::install::installationFolders(target));
    // The folders come first, then a look at every file the copy will write:
    // nothing is registered for an installation that cannot be copied.
    if (!prepareFolders(target)) {
        // Folders that prepareFolders made are removed again when empty.
        sv::install::removeEmptyFolders(created);
        return;
    }
    // From here on, a failure puts everything back as it was.
    sv::install::InstallUndo undo;
    undo.rememberFolders(created);
    for (const std::string& file : sv::install::filesWritten(target)) {
        // rememberFile returns an errno value, 0 on success. The first file that cannot be kept
        // stops the installation before anything is registered or copied.
        if (int e = undo.rememberFile(file)) {
            message("Unable to read " + file + ": " + std::strerror(e) +
                        ".\n\nSetup keeps every file it changes, to put it back should the installation fail. "
                        "Nothing has been installed.",
                    sv::Icon::Error);
            sv::install::removeEmptyFolders(created);
            return;
        }
    }

    // A target that holds a settings file is one that an earlier
    // installation made and its removal left for the user's settings: it
    // counts as made by setup, so that the uninstaller removes the program
    // files installed into it again.
    std::vector<std::string> made = created;
    struct stat settings;
    // lstat, not stat, so only a regular file with the settings name counts; a link with that name
    // does not.
    if (::lstat((target + sv::install::kSettingsName).c_str(), &settings) == 0 && S_ISREG(settings.st_mode))
        sv::install::addMissing(made, {target});
    const std::string failure = install(target, made);
    if (!failure.empty()) {
        Label5->setText("Error");
        // undo returns what it could not put back; the message lists those, or says that
        // everything was restored.
        const std::vector<std::string> left = undo.undo();
        std::string text = failure + "\n\nNothing has been installed: Setup has put back everything it had changed.";
        if (!left.empty()) {
            text = failure + "\n\nNothing has been installed, but Setup could not put these back as they were:";
            for (const std::string& l : left) text += "\n    " + l;
        }
        // Empties the bar on a scale of nine, ready for another attempt.
        progresar(0, 9);
        message(text, sv::Icon::Error);
        Failed = true;
        return;   // the window stays open: the user may choose another folder
    }
    // Only this path clears Failed, so closeEvent reports success.
    Failed = false;
    Label5->setText("OK!");
    close();
}

std::string TSetup1frm::install(const std::string& target, const std::vector<std::string>& created) {
    // program is the editor's path inside target, which the two desktop associations name.
    const std::string program = target + sv::install::kProgramName;
    try {
        if (CheckBox1->isChecked()) {
            sv::install::registerWavEditor(target);
            // Each association is registered first and then made on the desktop. A false result is
            // reported with errno's text.
            if (!sv::setWavDesktopAssociation(program))
                return "Unable to make Sonvela the desktop's application for WAVE files: " +
                       std::string(std::strerror(errno));
        }
        // The uninstall entry is written between the two associations and lists created, the
        // folders counted as made by setup.
        sv::install::registerUninstall(target, created);
        if (CheckBox2->isChecked()) {
            sv::install::registerCdPlayer(target);
            if (!sv::setCdDesktopAssociation(program))
                return "Unable to make Sonvela the desktop's player for audio CDs: " + std::string(std::strerror(errno));
        }
    } catch (const sv::RegistryError& e) {
        // Any registry failure in this block ends install with its message; finalize then undoes
        // whatever was written.
        return e.what();
    }

    std::vector<sv::install::InstalledFile> copied;
    std::string failure;
    // copyFiles adds each file it wrote to copied, even when it fails, and puts the failing path
    // and reason in failure.
    if (!copyFiles(copied, failure)) return "Error while copying a file... " + failure;

    const int viewAccessBar = viewmoderadiogroup->itemIndex() == 0 ? 1 : 0;
    sv::IniFile settings(target + sv::install::kSettingsName);
    settings.WriteInteger("Options", "ViewAccessBar", viewAccessBar);
    // The value is read back with -1 as the default, which is neither 0 nor 1, so a write that did
    // not reach the file is caught.
    if (settings.ReadInteger("Options", "ViewAccessBar", -1) != viewAccessBar)
        return "Unable to write the setting of the view mode to " + settings.path() + ".";
    try {
        // Only files copied in full get here, each with its size and checksum.
        sv::install::recordInstalledFiles(copied);
    } catch (const sv::RegistryError& e) {
        return e.what();
    }
    // The menu comes last; its result, "" or what failed, is install's result.
    return creategrp();
}

std::string TSetup1frm::targetRefusal(const std::string& target) const {
    const std::string uninstall = ", and Sonvela's uninstaller removes no file from ";
    const std::string notRemovable = ", so Sonvela could not be removed again. ";
    // homeAtOrBelow gives a non-empty home path when target is the home folder or a folder above
    // it; that path is used in the comparison and the suggestion below.
    if (const std::string home = sv::install::homeAtOrBelow(target); !home.empty()) {
        std::string real = sv::canonicalPath(target);
        // The slash makes real comparable with home and target, which both end in '/'. For
        // example, real "/home/a" becomes "/home/a/": if that equals home, the message says "your
        // home folder". When real equals target as typed, the message says "it is"; otherwise it
        // says "it leads to".
        if (real.back() != '/') real += '/';
        const std::string what = real == home ? "your home folder" : "a folder above your home folder";
        return (real == target ? "it is " + what : "it leads to " + real + ", " + what) + uninstall +
               "your home folder or a folder above it, where its files cannot be told from yours" + notRemovable +
               "Please choose a folder for Sonvela alone, such as " + home + "Sonvela/.";
    }
    // Paths such as "/opt/../x/" or "/opt//x/" are refused here.
    if (!sv::install::isPlainAbsolutePath(target))
        return "its path goes through \".\" or \"..\", or has an empty level (\"//\")" + uninstall +
               "a folder named in such a way" + notRemovable + "Please type the folder's path without them.";
    struct stat st;
    // The trailing '/' is cut before lstat, because with it the call would follow a link to the
    // folder it names and never report the link itself; "/opt/x/" is looked up as "/opt/x".
    if (::lstat(target.substr(0, target.size() - 1).c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        std::string real = sv::canonicalPath(target);
        // A link whose target cannot be resolved gives an empty real, which gets no slash.
        if (!real.empty() && real.back() != '/') real += '/';
        return "it is a link to " + real + uninstall + "a folder through a link put in its place" + notRemovable +
               "Please type the folder it leads to instead.";
    }
    // An empty string means the target is accepted.
    return {};
}

bool TSetup1frm::mayReplaceFilesIn(const std::string& target) {
    const sv::install::FilesInTheWay found = sv::install::filesInTheWay(target, SourceDir);
    auto names = [](const std::vector<std::string>& list) {
        std::string text;
        // Each name goes on its own indented line under the message.
        for (const std::string& n : list) text += "\n    " + n;
        return text;
    };
    // Copying over a link would write into the file it leads to, which may
    // be anywhere.
    if (!found.special.empty()) {
        message("Sonvela cannot be installed into " + target +
                    ": it holds links or other special files with the names of Sonvela's program files, and Setup "
                    "replaces only plain files:" +
                    names(found.special) + "\n\nNothing has been installed. Please move them away or choose another folder.",
                sv::Icon::Warning);
        return false;
    }
    // With no plain files of the user's in the way there is nothing to ask.
    if (found.users.empty()) return true;
    // Asked before anything is written: No leaves the folder and the
    // desktop as they were.
    return sv::prompts().messageBox(
               kCaption,
               "The folder " + target +
                   " already holds files with the names of Sonvela's program files, which no installation of Sonvela "
                   "is known to have put there as they are, so they may be your own:" +
                   names(found.users) +
                   "\n\nDo you want to replace them with Sonvela's files? They then belong to Sonvela, and its "
                   "uninstaller removes them with the rest.\n\nNo installs nothing and leaves the folder as it is.",
               sv::Buttons::YesNo, sv::Icon::Question) == sv::mrYes;
}

bool TSetup1frm::prepareFolders(const std::string& target) {
    const std::string kept = sv::install::uninstallerPath();
    // The two folders are target and the uninstaller's folder, cut after its last '/': for
    // example, "/p/q/u" gives "/p/q/".
    for (const std::string& folder : {target, kept.substr(0, kept.find_last_of('/') + 1)}) {
        if (sv::dirExists(folder)) continue;
        std::string level;
        // makeFolders returns an errno value and puts in level the one folder it could not make,
        // which may be a parent of folder; the message names both when they differ.
        if (int e = sv::install::makeFolders(folder, &level)) {
            message("Unable to create the folder " + level + (level == folder ? "" : " (for " + folder + ")") + ": " +
                        std::strerror(e) + ".\n\nNothing has been installed. Please choose a folder you can write to.",
                    sv::Icon::Error);
            return false;
        }
    }
    std::vector<std::string> written;
    // Every program file in the target, plus the uninstaller's kept copy, is checked.
    // checkWritable returns an errno value, 0 when the file can be written.
    for (const auto& f : sv::install::installFiles()) written.push_back(target + f.name);
    written.push_back(kept);
    for (const std::string& file : written) {
        if (int e = sv::install::checkWritable(file)) {
            // The advice to choose another folder is given only for files under target, since the
            // uninstaller's folder does not change with that choice.
            const bool inTarget = file.compare(0, target.size(), target) == 0;
            message("Unable to write " + file + ": " + std::strerror(e) + ".\n\nNothing has been installed." +
                        (inTarget ? " Please choose a folder you can write to." : ""),
                    sv::Icon::Error);
            return false;
        }
    }
    return true;
}

bool TSetup1frm::copyFiles(std::vector<sv::install::InstalledFile>& copied, std::string& failure) {
    const auto& files = sv::install::installFiles();
    const int count = int(files.size());
    // All flags start false, so after a failed copy creategrp treats every file not yet copied as
    // missing.
    CopyOk.assign(files.size(), false);
    auto record = [&](const std::string& path, const std::string& sha) {
        struct stat st;
        // The size comes from stat; it is 0 if stat fails.
        copied.push_back({path, ::stat(path.c_str(), &st) == 0 ? uint64_t(st.st_size) : 0, sha});
    };
    // The first failure ends the copy: the installation is undone anyway.
    for (int n = 0; n < count; ++n) {
        const auto& f = files[size_t(n)];
        const std::string source = SourceDir + f.name;
        const std::string dest = TargetDir + f.name;
        std::string failedPath, sha;
        int e = sv::install::copyFile(source, dest, f.showPath, &failedPath, &sha);
        if (e == 0) record(dest, sha);
        // Only the uninstaller is copied twice: first into the target, then from that copy to
        // uninstallerPath.
        if (e == 0 && std::strcmp(f.name, sv::install::kUninstallerName) == 0) {
            // The uninstaller's second copy, the one its entry names, is
            // what the row's flag records.
            progresar(n + 1, count);
            const std::string kept = sv::install::uninstallerPath();
            e = sv::install::copyFile(dest, kept, false, &failedPath, &sha);
            if (e == 0) record(kept, sha);
        }
        if (f.showPath) {
            // Files marked showPath have their destination shown under the progress bar.
            Label5->setText(QString::fromStdString(dest));
            Label5->repaint();
        }
        // For example, the third of nine files gives progresar(3, 9); the last gives (9, 9), which
        // shows an empty bar.
        progresar(n + 1, count);
        if (e != 0) {
            // For the uninstaller, failedPath tells which of its two copies failed.
            failure = failedPath + ": " + std::strerror(e) + ".";
            return false;
        }
        // The flag is set only when every copy for that row succeeded.
        CopyOk[size_t(n)] = true;
    }
    return true;
}

std::string TSetup1frm::creategrp() {
    // The ProgramManager is made once and kept, so a retry after a failed installation reuses it
    // with the same icon and categories.
    if (!DdeClient) {
        DdeClient = std::make_unique<sv::ProgramManager>();
        DdeClient->icon = sv::kIconName;
        DdeClient->programCategories = "AudioVideo;Audio;AudioVideoEditing;";
    }
    // reason reads errno when it is called. With errno at 0, EIO's text is used, so the message
    // always names some error.
    auto reason = [] { return std::string(": ") + std::strerror(errno ? errno : EIO) + "."; };
    // The menu and the entries show the program's icon.
    if (!sv::install::installIcons()) return "Unable to install the program's icon" + reason();
    // errno is cleared so that only an error from execute is reported.
    errno = 0;
    if (!DdeClient->execute(sv::install::createGroupMacro(sv::install::kGroupName)))
        return "Unable to create group" + reason();
    // The editor's items need the editor in place: the help item runs the
    // editor itself, never a document opener.
    const std::pair<const char*, const char*> items[] = {
        {sv::install::kProgramName, "Sonvela"},
        {sv::install::kHelpName, "Sonvela Help"},
        {sv::install::kReadmeName, "readme.txt"},
    };
    const auto& files = sv::install::installFiles();
    auto copied = [&](const char* name) {
        // copied(name) is true only when name is among installFiles and its CopyOk flag is set; a
        // name not in the list counts as not copied.
        for (size_t i = 0; i < files.size(); ++i)
            if (std::strcmp(files[i].name, name) == 0) return i < CopyOk.size() && CopyOk[i];
        return false;
    };
    for (const auto& [file, name] : items) {
        errno = 0;
        // The help item needs both the help file and the program in place; the other two items
        // need only their own file.
        const bool inPlace = copied(file) && (std::strcmp(file, sv::install::kHelpName) != 0 || copied(sv::install::kProgramName));
        // A file not in place ends creategrp without calling execute, and reason then reports the
        // cleared errno as EIO.
        if (!inPlace ||
            !DdeClient->execute(sv::install::addItemMacro(sv::install::menuItemCommand(TargetDir, file), name)))
            return std::string("Unable to add group item. (") + name + ")" + reason();
    }
    return {};
}

void TSetup1frm::closeEvent(QCloseEvent* event) {
    // The uninstall entry starts setup with "-uninstall" alone: no message.
    const bool quiet = params_.size() == 1 && params_[0] == "-uninstall";
    if (!quiet)
        message(Failed ? "Sonvela setup has not been successful!" : "Sonvela setup has been successful!");
    // The event is always accepted: the outcome never keeps the window open.
    event->accept();
}
