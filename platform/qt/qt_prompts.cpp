/*
 * Connects the program's prompt interface to Qt, so that message boxes, open and save dialogs, a
 * text query and a colour chooser each run modally over the active window and turn Qt's results
 * back into the program's modal results and types. File filters arrive as "description|patterns"
 * pairs and are rewritten into Qt's ";;"-separated name filters, and the filter the user ends on
 * is mapped back to a 1-based index. installQtPrompts makes these the prompts in use, and
 * bindActivityCursor makes the busy and playing states show as an override cursor.
 */
#include "platform/qt/qt_prompts.h"

#include <QApplication>
#include <QColorDialog>
#include <QCursor>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QStringList>

#include "platform/activity.h"
#include "platform/qt/message_text.h"

namespace sv {

// Parts are read in pairs, and a last part without a partner is dropped; "Wave|*.wav;*.WAV"
// becomes "Wave (*.wav *.WAV)", because Qt separates patterns with spaces, while "Sonvela Filter
// (*.svf)|*.svf" is kept as it is because its description already ends in parentheses.
QString qtFilterFrom(const std::string& filter, int index, QString* selected) {
    QStringList parts = qs(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i];
        QString pat = parts[i + 1];
        pat.replace(';', ' ');
        // Qt reads the patterns from the last parentheses of each entry.
        QString entry = desc.trimmed().endsWith(')') ? desc : desc + " (" + pat + ")";
        out << entry;
        // The index is 1-based, so the first pair matches index 1; an index of 0 or past the last
        // pair leaves selected untouched.
        if (selected && i / 2 + 1 == index) *selected = entry;
    }
    return out.join(";;");
}

namespace {

class QtPrompts : public Prompts {
public:
    int messageBox(const std::string& caption, const std::string& text, Buttons b, Icon icon) override {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(qs(caption));
        setMessageText(box, text);
        switch (icon) {
        case Icon::Information: box.setIcon(QMessageBox::Information); break;
        case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
        case Icon::Error: box.setIcon(QMessageBox::Critical); break;
        case Icon::Question: box.setIcon(QMessageBox::Question); break;
        case Icon::None: break;
        }
        switch (b) {
        case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
        case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        case Buttons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        }
        // Escape, closing the window and Cancel all fall to the default case and give mrCancel.
        switch (box.exec()) {
        case QMessageBox::Ok: return mrOk;
        case QMessageBox::Yes: return mrYes;
        case QMessageBox::No: return mrNo;
        default: return mrCancel;
        }
    }

    // Shared by the open and save dialogs; the result starts with the requested filter index, so a
    // cancelled dialog or a filter not found in the list hands that index back unchanged.
    FileDialogResult run(const FileDialogRequest& req, bool save) {
        QFileDialog dlg(QApplication::activeWindow(), qs(req.title), qs(req.initialDir));
        QString selected;
        QString filters = qtFilterFrom(req.filter, req.filterIndex, &selected);
        if (!filters.isEmpty()) dlg.setNameFilters(filters.split(";;"));
        if (!selected.isEmpty()) dlg.selectNameFilter(selected);
        if (!req.fileName.empty()) dlg.selectFile(qs(req.fileName));
        if (!req.defaultExt.empty()) dlg.setDefaultSuffix(qs(req.defaultExt));
        // The program asks its own question before replacing a file.
        dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
        dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dlg.setFileMode(save ? QFileDialog::AnyFile
                             : (req.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile));
        FileDialogResult r;
        r.filterIndex = req.filterIndex;
        // An accepted dialog with no file chosen counts as a cancel, so fileNames is never empty
        // when accepted is true.
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return r;
        r.accepted = true;
        for (const QString& f : dlg.selectedFiles()) r.fileNames.push_back(ss(f));
        r.fileName = r.fileNames.front();
        QStringList all = filters.split(";;");
        int idx = all.indexOf(dlg.selectedNameFilter());
        if (idx >= 0) r.filterIndex = idx + 1;
        return r;
    }

    FileDialogResult openDialog(const FileDialogRequest& req) override { return run(req, false); }
    FileDialogResult saveDialog(const FileDialogRequest& req) override { return run(req, true); }

    bool inputQuery(const std::string& caption, const std::string& prompt, std::string& value) override {
        bool ok = false;
        QString v = QInputDialog::getText(QApplication::activeWindow(), qs(caption), qs(prompt),
                                          QLineEdit::Normal, qs(value), &ok);
        if (ok) value = ss(v);
        return ok;
    }

    bool chooseColor(uint32_t& color) override {
        // Red sits in the low byte, green in the next and blue in the third, so 0x00FF8000 opens
        // as red 0x00, green 0x80, blue 0xFF; the top byte is ignored and comes back cleared.
        QColor initial(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
        QColor c = QColorDialog::getColor(initial, QApplication::activeWindow());
        // QColorDialog returns an invalid colour when the user cancels, and the colour passed in
        // is then kept.
        if (!c.isValid()) return false;
        color = uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
        return true;
    }
};

// The play cursor: a small loudspeaker drawn at run time.
QCursor playCursor() {
    // The cursor is 32 by 32 with its hot spot at (2, 2); arc angles are in sixteenths of a
    // degree, so each wave spans -60 to +60 degrees on the speaker's right.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    QPolygon speaker;
    speaker << QPoint(2, 11) << QPoint(8, 11) << QPoint(15, 4) << QPoint(15, 27) << QPoint(8, 20) << QPoint(2, 20);
    p.drawPolygon(speaker);
    p.drawArc(14, 8, 8, 16, -60 * 16, 120 * 16);
    p.drawArc(14, 3, 14, 26, -60 * 16, 120 * 16);
    p.end();
    return QCursor(pm, 2, 2);
}

} // namespace

void installQtPrompts() { setPrompts(std::make_unique<QtPrompts>()); }

// Qt stacks override cursors, so every change pops all of them first; at most one stays
// afterwards, and Idle leaves the ordinary cursor. Nothing is done while no application object
// exists.
void bindActivityCursor() {
    setActivityListener([](Activity a) {
        if (!qApp) return;
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
        if (a == Activity::Busy) QApplication::setOverrideCursor(Qt::WaitCursor);
        else if (a == Activity::Playing) QApplication::setOverrideCursor(playCursor());
    });
}

} // namespace sv
