// The main window's printing commands and selection files, and the wiring
// of the file commands into the menus.
#include <QMenu>
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <limits>

#include "mainwindow/SonvelaMain.h"
#include "mainwindow/file_printing.h"
#include "mainwindow/selection_file.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/prompts.h"
#include "platform/qt/qt_prompts.h"
#include "sound/Sound.h"

using namespace sv;

namespace {

const char* kSelectionFilter = "Sonvela Selections (*.svs)|*.svs";

void reportIOError(const FileIOError& e) {
    prompts().messageBox(applicationTitle(), e.what(), Buttons::Ok, Icon::Error);
}

bool fitsInt32(int64_t v) { return v >= 0 && v <= std::numeric_limits<int32_t>::max(); }

} // namespace

// ---- Printing ----

QSizeF sv::printedSize(QSizeF image, double screenDpiX, double screenDpiY, double printerDpiX,
                       double printerDpiY, QSizeF page) {
    // A screen resolution of zero or below gives an empty size rather than a division by zero, so
    // nothing visible is drawn.
    if (screenDpiX <= 0 || screenDpiY <= 0) return {};
    // Each axis is scaled by the ratio of printer to screen resolution. For example, an 800×200
    // image at 96 dpi printed at 600 dpi becomes 5000×1250 printer units, and only then is it
    // fitted to the page.
    QSizeF size(image.width() * printerDpiX / screenDpiX, image.height() * printerDpiY / screenDpiY);
    if (size.width() > page.width() || size.height() > page.height()) {
        // Cut off at the page edge the waveform would lose its end: shrink
        // the whole image instead, keeping its proportions.
        size.scale(page, Qt::KeepAspectRatio);
    }
    return size;
}

bool sv::printSoundWindow(TSoundfrm& w, QPrinter& printer) {
    // The window is captured before the printer is started, so what prints is what the window
    // shows at the moment Print is accepted.
    const QPixmap image = w.grab();
    QPainter painter;
    if (!painter.begin(&printer)) {
        prompts().messageBox(applicationTitle(), "The printer could not be started.", Buttons::Ok, Icon::Error);
        return false;
    }
    const QRect page = painter.viewport();
    // Dividing by the device pixel ratio puts the size in the same logical units as the window's
    // logical DPI. For example, a 1600×400 grab at ratio 2 counts as 800×200.
    const QSizeF logical = QSizeF(image.size()) / image.devicePixelRatio();
    const QSizeF size = printedSize(logical, w.logicalDpiX(), w.logicalDpiY(), printer.logicalDpiX(),
                                    printer.logicalDpiY(), page.size());
    // The whole grab is drawn from the viewport's top-left corner, stretched or shrunk into the
    // computed size.
    painter.drawPixmap(QRectF(QPointF(0, 0), size), image, QRectF(image.rect()));
    painter.end();
    return true;
}

// The printer is created on first use and kept afterwards, so choices made in Printer Options
// carry over to Print.
QPrinter& TSVMainfrm::printer() {
    if (!printer_) printer_ = std::make_shared<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

void TSVMainfrm::Imprimir1Click() {
    TSoundfrm* w = activeSound();
    if (!w) return;
    QPrinter& p = printer();
    bool accepted = false;
    // When a hook is set, it alone decides whether to print, and no dialog is shown.
    if (printDialogHook) {
        accepted = printDialogHook(p);
    } else {
        QPrintDialog dlg(&p, this);
        accepted = dlg.exec() == QDialog::Accepted;
    }
    // A printer that fails to start has already been reported inside printSoundWindow, so the
    // result is not needed here.
    if (accepted) printSoundWindow(*w, p);
}

void TSVMainfrm::Opcionesimpresora1Click() {
    QPrinter& p = printer();
    if (printerSetupHook) {
        printerSetupHook(p);
        return;
    }
    // The printer set-up: which printer, and that printer's properties
    // (paper and orientation among them); nothing is printed from here.
    // It offers the printers Print offers, printing to a file among them.
    QPrintDialog dlg(&p, this);
    dlg.setWindowTitle("Print Setup");
    dlg.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    // Only the accept button is renamed to OK, because this dialog configures the printer and
    // prints nothing.
    for (QDialogButtonBox* box : dlg.findChildren<QDialogButtonBox*>())
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) b->setText("OK");
    dlg.exec();
}

// ---- Selection files ----
// The stored values are the window's own selection and zoom, which the edit
// boxes show.

void TSVMainfrm::SaveSelection1Click() {
    TSoundfrm* w = activeSound();
    if (!w) return;
    FileDialogRequest req;
    req.title = "Save Selection As...";
    req.fileName = changeFileExt(w->caption(), ".svs");
    req.filter = kSelectionFilter;
    FileDialogResult r = prompts().saveDialog(req);
    // A cancelled dialog or an empty name leaves everything untouched.
    if (!r.accepted || r.fileName.empty()) return;
    // The question is about the name that will really be written.
    const std::string target = forceExtension(r.fileName, ".svs");
    if (fileExists(target) &&
        !askYesNo("Sonvela Selection", "The file " + absolutePath(target) + " already exists. Do you want to overwrite it?"))
        return;
    // The file stores 32-bit values, so a negative start or length, or one above 2147483647, is
    // refused before anything is written.
    if (!fitsInt32(w->SelectionStart) || !fitsInt32(w->SelectionLength)) {
        prompts().messageBox(applicationTitle(), "The selection lies beyond what a selection file can hold.",
                             Buttons::Ok, Icon::Error);
        return;
    }
    SelectionRecord rec;
    rec.start = int32_t(w->SelectionStart);
    rec.length = int32_t(w->SelectionLength);
    // Any zoom below 1 is stored as 1, and larger ones are capped at the 32-bit maximum. For
    // example, a zoom of 0 is written as 1.
    rec.zoom = int32_t(std::clamp<int64_t>(w->Zoom, 1, std::numeric_limits<int32_t>::max()));
    try {
        writeSelectionFile(target, rec);
    } catch (const FileIOError& e) {
        // A failed write is shown in a message box and is not passed on to the caller.
        reportIOError(e);
    }
}

void TSVMainfrm::LoadSelection1Click() {
    // With no sound window there is nothing to put a selection on.
    TSoundfrm* w = activeSound();
    if (!w) return;
    FileDialogRequest req;
    req.title = "Open selection...";
    req.filter = kSelectionFilter;
    FileDialogResult r = prompts().openDialog(req);
    if (!r.accepted || r.fileName.empty()) return;
    SelectionRecord rec;
    try {
        rec = readSelectionFile(r.fileName);
    } catch (const FileIOError& e) {
        reportIOError(e);
        return;
    }
    // The values are widened to 64 bits so they can be clamped against the sound's frame count
    // before being applied.
    int64_t start = rec.start, length = rec.length;
    clampStoredSelection(w->FrameCount(), start, length);
    w->setSelection(start, length);
    Edit4->setText(QString::number(start));
    Edit3->setText(QString::number(length));
    bool ok = false;
    // The redraw zoom comes from the zoom edit box. If the box does not hold a whole number of at
    // least 1, the window's current zoom is used instead.
    int64_t zoom = Edit2->text().toLongLong(&ok);
    if (!ok || zoom < 1) zoom = w->Zoom;
    w->mostrar_sonido(zoom);
}

void TSVMainfrm::Selection1Click() {
    bool ok = false;
    const qlonglong length = Edit3->text().toLongLong(&ok);
    // Save is offered only when the length box holds a positive whole number; Load is always
    // offered.
    enableItem("SaveSelection1", ok && length > 0);
    enableItem("LoadSelection1", true);
}

// ---- Wiring ----

void installFileCommands(TSVMainfrm* main) {
    // Nothing is done without a window or a Miscellaneous menu, and a second call does not add a
    // second Selection menu.
    if (!main || main->Selection1 || !main->Miscellaneous1) return;
    main->Selection1 = main->Miscellaneous1->addMenu("&Selection");
    main->Selection1->setObjectName("Selection1");
    main->addItem(main->Selection1, "SaveSelection1", "&Save Selection", {}, [main] { main->SaveSelection1Click(); });
    main->addItem(main->Selection1, "LoadSelection1", "&Load Selection", {}, [main] { main->LoadSelection1Click(); });
    // The item states are recomputed each time the menu is about to open, so they follow the
    // current edit box contents.
    QObject::connect(main->Selection1, &QMenu::aboutToShow, main, [main] { main->Selection1Click(); });
}
