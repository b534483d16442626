/*
 * A dialog that collects named track lengths in seconds for a chosen wave file and passes them to
 * the split tool, which cuts the file into tracks. Browsing reads the file's length into
 * MaxSeconds. The Add button checks each new length against that length minus the lengths already
 * listed. The tree widget is the only store of tracks, and tracks() reads it back for both the Add
 * check and Divide. Dividing needs a non-empty list.
 */
#include "dialogs/Div_length.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "dialogs/Div_Length_Add.h"
#include "dialogs/wave_tool_ui.h"
#include "platform/qt/qt_prompts.h"

using namespace sv;

// The list allows one selected row, which the Delete handler relies on when it takes the first
// selected item.
TDiv_Length_frm::TDiv_Length_frm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Divide File in Tracks by Length"));
    OpenDialog1 = waveSourceRequest();
    auto* top = new QVBoxLayout(this);
    top->addLayout(makeSourceRow(this, Label1, Edit1, SpeedButton1));

    auto* listRow = new QHBoxLayout;
    Label3 = new QLabel(QStringLiteral("&Track List :"), this);
    SpeedButton3 = makeSpeedButton(this, "&Add");
    SpeedButton4 = makeSpeedButton(this, "&Delete");
    listRow->addWidget(Label3);
    listRow->addStretch();
    listRow->addWidget(SpeedButton3);
    listRow->addWidget(SpeedButton4);
    top->addLayout(listRow);
    list = new QTreeWidget(this);
    list->setColumnCount(2);
    list->setHeaderLabels({QStringLiteral("Track Title"), QStringLiteral("Track Length (secs).")});
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setStyleSheet(QStringLiteral("QTreeView::item { border: 1px solid #d0d0d0; }"));
    Label3->setBuddy(list);
    top->addWidget(list, 1);

    top->addLayout(makeDivideRow(this, button1, SpeedButton2));
    StatusBar1 = makeToolStatusBar(this);
    top->addWidget(StatusBar1);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
    connect(button1, &QPushButton::clicked, this, [this] { button1Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
}

// True only when the add form was accepted. Cancelling at any showing drops the new track.
bool TDiv_Length_frm::showAddForm(TDiv_Length_Add_frm& form) { return form.exec() == QDialog::Accepted; }

// Cancelling the browse changes nothing. A file that cannot be measured shows the open error and
// leaves MaxSeconds and the status text as they were.
void TDiv_Length_frm::SpeedButton1Click() {
    if (!browseInto(OpenDialog1, Edit1)) return;
    WaveLength length;
    try {
        length = waveLength(ss(Edit1->text()));
    } catch (const WaveToolError&) {
        ShowMessage(wavetext::kOpenError);
        return;
    }
    // The length is clamped to the int32 range of MaxSeconds.
    MaxSeconds = static_cast<int32_t>(std::min<int64_t>(length.seconds, INT32_MAX));
    StatusBar1->showMessage(QString::number(length.dataBytes) + " Bytes. - " + QString::number(MaxSeconds) +
                            " Seconds.");
}

// Lengths come back from the column text, and toLongLong gives 0 for text that is not a number.
std::vector<TrackLength> TDiv_Length_frm::tracks() const {
    std::vector<TrackLength> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        out.push_back({ss(item->text(0)), item->text(1).toLongLong()});
    }
    return out;
}

// room is what the file still holds. With MaxSeconds 300 and tracks of 120 and 100, asking for 100
// gives 320 > 300, so the form reopens at 80.
void TDiv_Length_frm::SpeedButton3Click() {
    TDiv_Length_Add_frm form(this);
    if (!showAddForm(form)) return;
    int64_t sum = 0;
    for (const TrackLength& t : tracks()) sum += t.seconds;
    const int64_t room = int64_t(MaxSeconds) - sum;
    // room is clamped into int range because the spin box holds an int.
    const auto toSpin = [](int64_t v) { return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); };
    // Each check offers the form once more with what still fits; the list
    // itself is checked against the file again before dividing.
    if (MaxSeconds < sum + form.SpinEdit1->value()) {
        ShowMessage(wavetext::kTracksTooLong);
        form.SpinEdit1->setValue(toSpin(room));
        if (!showAddForm(form)) return;
    }
    if (form.SpinEdit1->value() == 0) {
        ShowMessage(wavetext::kTrackLength);
        form.SpinEdit1->setValue(toSpin(room));
        if (!showAddForm(form)) return;
    }
    auto* item = new QTreeWidgetItem(list);
    item->setText(0, form.TrackNameEdit->text());
    item->setText(1, QString::number(form.SpinEdit1->value()));
}

void TDiv_Length_frm::SpeedButton4Click() {
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty()) {
        ShowMessage("Please select a Track to delete");
        return;
    }
    // Deleting a tree item also takes it out of the list.
    delete selected.front();
}

// The lambda refers to path and t by reference, and they live only while this call runs.
void TDiv_Length_frm::button1Click() {
    const std::vector<TrackLength> t = tracks();
    if (t.empty()) {
        ShowMessage(wavetext::kEmptyTrackList);
        return;
    }
    const std::string path = ss(Edit1->text());
    runSplitTool(
        ss(windowTitle()), [&] { return planByLengths(path, t); }, tracksGenerated(StatusBar1));
}

// Closes the dialog as rejected.
void TDiv_Length_frm::SpeedButton2Click() { reject(); }

namespace sv {
// Modal: returns once the dialog closes.
void runDivLength(QWidget* parent) {
    TDiv_Length_frm form(parent);
    form.exec();
}
} // namespace sv
