/*
 * Supplies setup's implementation of the shared Prompts interface, and installSetupPrompts sets it
 * as the one in use. messageBox shows a modal QMessageBox over the active window, while the file,
 * input and colour requests return an empty result or false.
 */
#include "installer/setup_prompts.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/prompts.h"
#include "platform/qt/message_text.h"

namespace sv {

namespace {

class SetupPrompts : public Prompts {
public:
    int messageBox(const std::string& caption, const std::string& text, Buttons buttons, Icon icon) override {
        // The box is parented to the active window, which may be none.
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(QString::fromStdString(caption));
        setMessageText(box, text);
        switch (icon) {
        case Icon::Information: box.setIcon(QMessageBox::Information); break;
        case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
        case Icon::Error: box.setIcon(QMessageBox::Critical); break;
        case Icon::Question: box.setIcon(QMessageBox::Question); break;
        case Icon::None: break;
        }
        // Only YesNo gets two buttons, and its answer is mrYes only when Yes is pressed.
        if (buttons == Buttons::YesNo) {
            // Escape and the window's close button answer No.
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::No);
            box.setEscapeButton(QMessageBox::No);
            return box.exec() == QMessageBox::Yes ? mrYes : mrNo;
        }
        // Every other button set gets a single OK and always returns mrOk.
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return mrOk;
    }
    FileDialogResult openDialog(const FileDialogRequest&) override { return {}; }
    FileDialogResult saveDialog(const FileDialogRequest&) override { return {}; }
    bool inputQuery(const std::string&, const std::string&, std::string&) override { return false; }
    bool chooseColor(uint32_t&) override { return false; }
};

} // namespace

void installSetupPrompts() { setPrompts(std::make_unique<SetupPrompts>()); }

} // namespace sv
