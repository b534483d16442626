/*
 * Shows the uninstall dialog. The constructor finds the installation and explains, folder by
 * folder, which files go and which are kept. Uninstall first waits until no editor of that
 * installation runs, then removes the associations, the menus and the program files in that order,
 * enabling each step's caption as that step starts. It then reports what the removal left in a
 * message and closes with accept. Cancel, whether pressed at the start or while waiting, removes
 * nothing.
 */
#include "installer/svuninst.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "installer/install_steps.h"
#include "platform/prompts.h"

namespace {

const char kCaption[] = "Sonvela Uninstall";

} // namespace

TUninstallfrm::TUninstallfrm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(kCaption);
    // The installation is read once here; the captions and every removal step work from this copy.
    installation = sv::install::findInstallation();
    auto* top = new QVBoxLayout(this);
    auto lines = [](const std::vector<std::string>& folders) {
        QString text;
        for (const std::string& f : folders) text += "\n    " + QString::fromStdString(f);
        return text;
    };
    const std::vector<std::string>& ours = installation.programFolders;
    const std::vector<std::string>& home = installation.homeFolders;
    std::vector<std::string> others;
    // others holds the folders that are neither program folders nor home folders: with folders {A,
    // B, C}, ours {A} and home {B}, others is {C}.
    for (const std::string& f : installation.folders)
        if (std::find(ours.begin(), ours.end(), f) == ours.end() && std::find(home.begin(), home.end(), f) == home.end())
            others.push_back(f);
    QString text = "This removes Sonvela from this computer: its program files, its menu entries and icon, and its "
                   ".wav and CD associations, which go back to the programs that had them before.";
    if (!ours.empty())
        text += QString("\n\nThe program files are in:%1\n\nYour own sounds and other files in %2 are kept.")
                    .arg(lines(ours), ours.size() > 1 ? "those folders" : "that folder");
    // An earlier setup let the home be the installation folder: its program
    // files there cannot be told from the user's by where they are.
    if (!home.empty())
        text += QString("\n\nSetup installed Sonvela into your home folder, or a folder above it, which the uninstaller "
                        "removes no file from: Sonvela's files there are kept, and named when it is done:%1")
                    .arg(lines(home));
    // A folder that the uninstall entry names but setup did not install into
    // may be the user's: nothing in it is removed.
    if (!others.empty())
        text += QString("\n\nSetup did not install Sonvela into %1, so every file in %2 is kept:%3")
                    .arg(others.size() > 1 ? "these folders" : "this folder", others.size() > 1 ? "them" : "it",
                         lines(others));
    Label1 = new QLabel(text, this);
    Label1->setWordWrap(true);
    Label1->setMinimumWidth(420);
    top->addWidget(Label1);
    // Settings are removed only when this box is checked; its state is passed to
    // removeProgramFiles.
    CheckBox1 = new QCheckBox("Also remove my &settings (dadoruz.ini)", this);
    top->addWidget(CheckBox1);
    Label6 = new QLabel("Deleting Registry entries ...", this);
    Label7 = new QLabel("Deleting program files ...", this);
    Label8 = new QLabel("Deleting Menus ...", this);
    for (QLabel* l : {Label6, Label7, Label8}) {
        // The captions start disabled to show pending steps; step enables each one as that step
        // begins.
        l->setEnabled(false);
        top->addWidget(l);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Button1 = new QPushButton("&Uninstall", this);
    Button2 = new QPushButton("&Cancel", this);
    Button1->setDefault(true);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    top->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TUninstallfrm::step(QLabel* label) {
    label->setEnabled(true);
    // repaint draws the change at once, because the removal runs without returning to the event
    // loop.
    label->repaint();
}

bool TUninstallfrm::waitForEditors() {
    // With no editor running, the removal goes on at once.
    if (sv::install::runningEditors(installation).empty()) return true;
    QMessageBox box(QMessageBox::Information, kCaption,
                    "Sonvela is running. Please close it (every window of it): the removal goes on as soon as it "
                    "has been closed.\n\nCancel leaves Sonvela installed.",
                    QMessageBox::Cancel, this);
    // The poll ends the box with this code, which differs from what the Cancel button gives, so
    // only a closed editor makes the wait return true.
    constexpr int kClosed = 1000;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &box, [&] {
        if (sv::install::runningEditors(installation).empty()) box.done(kClosed);
    });
    // The check runs every 250 ms; both the timer and the box are local, so polling stops when the
    // function returns.
    poll.start(250);
    return box.exec() == kClosed;
}

void TUninstallfrm::Button1Click() {
    // The controls are disabled so that no second click or cancel starts while waiting or
    // removing.
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    CheckBox1->setEnabled(false);
    if (!waitForEditors()) {
        // Cancelling the wait gives the controls back and leaves everything installed.
        Button1->setEnabled(true);
        Button2->setEnabled(true);
        CheckBox1->setEnabled(true);
        return;
    }
    sv::install::UninstallReport report;
    // The captions are enabled in the order of the steps: associations (Label6), menus (Label8),
    // then files (Label7).
    step(Label6);
    sv::install::removeAssociations(installation);
    step(Label8);
    sv::install::removeMenus(installation);
    step(Label7);
    sv::install::removeProgramFiles(installation, CheckBox1->isChecked(), report);
    Done = true;
    sv::prompts().messageBox(kCaption, sv::install::reportText(report), sv::Buttons::Ok,
                             report.failed.empty() ? sv::Icon::Information : sv::Icon::Warning);
    accept();
}

// Cancel ends the dialog as rejected without removing anything.
void TUninstallfrm::Button2Click() { reject(); }
