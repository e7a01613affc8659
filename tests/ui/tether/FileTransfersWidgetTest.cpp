/*
 * Feeds transfer records to a FileTransfersWidget and reads the result from its table, buttons and
 * signals; no camera or controller is involved. updateModel replaces all rows, while the state and
 * progress updates change the one row that rowForTransfer or the UUID leads to. The widget carries
 * out no cancelling or clearing here: the tests watch for the signals that ask for it. The mouse
 * tests depend on a shown widget, since they aim at cell positions in the laid-out table.
 */
#include "ui/tether/FileTransfersWidget.h"
#include "TetherTestSupport.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace K7QStreamServer;

namespace {

// The paths and the name are built from the order, so order 2 gives /luts/2.cube and
// /home/u/2.cube, and records of different order differ in all of these. Type 1 is shown as Send
// and 2 as Retrieve. The reason is left for a test to fill in.
generic_file_transfer_info record(const std::string& uuid, generic_file_transfer_state_t state, int type = 1,
                                  int order = 1)
{
    generic_file_transfer_info t;
    t.uuid = uuid;
    t.cameraPath = QString("/luts/%1.cube").arg(order).toStdString();
    t.localPath = QString("/home/u/%1.cube").arg(order).toStdString();
    t.fileName = QString("%1.cube").arg(order).toStdString();
    t.type = type;
    t.state = state;
    t.order = order;
    return t;
}

// A base class and not a member function, because bases are constructed before members: the
// application then exists when TransfersRig builds its widget, which Qt requires.
struct Application
{
    Application()
    {
        ensureApplication();
        // QSignalSpy keeps signal arguments as QVariant, so the record type is registered before a
        // spy is made.
        registerCameraFileMetaTypes();
    }
};

struct TransfersRig : Application
{
    TransfersRig()
    {
        widget.resize(600, 300);
        // Children of a hidden window report isVisible() as false, so the visibility checks need
        // the widget shown.
        widget.show();
        table = widget.findChild<QTableView*>();
        // The button is told apart by its text alone; one with any other text is taken for Clear
        // All, so a third button in the widget would need its own case here.
        for (QPushButton* b : widget.findChildren<QPushButton*>())
            (b->text() == "Cancel All" ? cancelAll : clearAll) = b;
        hint = widget.findChild<QLabel*>();
    }
    QString cell(int row, int column) const { return table->model()->index(row, column).data().toString(); }
    // Column 4 is the Action column. The point is in viewport coordinates, so mouse events that
    // use it have to be sent to the table's viewport.
    QPoint buttonCentre(int row) const { return table->visualRect(table->model()->index(row, 4)).center(); }

    FileTransfersWidget widget{nullptr};
    QTableView* table = nullptr;
    QPushButton* cancelAll = nullptr;
    QPushButton* clearAll = nullptr;
    QLabel* hint = nullptr;
};

// Keeps the order of emission, which the Cancel All check relies on.
std::vector<std::string> cancelledUuids(const QSignalSpy& spy)
{
    std::vector<std::string> out;
    for (const QList<QVariant>& args : spy)
        out.push_back(args[0].value<generic_file_transfer_info>().uuid);
    return out;
}

} // namespace

TEST(FileTransfersWidget, RowsShowTypeNameStateAndTip)
{
    TransfersRig rig;
    EXPECT_FALSE(rig.table->isVisible());
    EXPECT_TRUE(rig.hint->isVisible());
    EXPECT_FALSE(rig.cancelAll->isEnabled());
    EXPECT_FALSE(rig.clearAll->isEnabled());

    rig.widget.updateModel({record("a", TRANSFER_PENDING, 1, 1), record("b", TRANSFER_IN_PROGRESS, 2, 2),
                            record("c", TRANSFER_ERROR, 7, 3), record("d", TRANSFER_CANCELED, 1, 4),
                            record("e", TRANSFER_COMPLETE, 1, 5),
                            record("f", generic_file_transfer_state_t(9), 1, 6)});
    EXPECT_TRUE(rig.table->isVisible());
    EXPECT_FALSE(rig.hint->isVisible());
    struct Row
    {
        const char *number, *type, *status, *tip;
    };
    // The camera path is on the left in each tip and the arrow gives the direction: "<-" for Send,
    // "->" for Retrieve.
    const Row rows[] = {{"1", "Send", "Pending", "/luts/1.cube <- /home/u/1.cube"},
                        {"2", "Retrieve", "In Progress", "/luts/2.cube -> /home/u/2.cube"},
                        {"3", "???", "Error", ""},
                        {"4", "Send", "Canceled", "/luts/4.cube <- /home/u/4.cube"},
                        {"5", "Send", "Complete", "/luts/5.cube <- /home/u/5.cube"},
                        {"6", "Send", "???", "/luts/6.cube <- /home/u/6.cube"}};
    for (int r = 0; r < 6; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(rig.cell(r, 0), rows[r].number);
        EXPECT_EQ(rig.cell(r, 1), rows[r].type);
        EXPECT_EQ(rig.cell(r, 2), QString("%1.cube").arg(r + 1));
        EXPECT_EQ(rig.cell(r, 3), rows[r].status);
        EXPECT_EQ(rig.table->model()->index(r, 2).data(Qt::ToolTipRole).toString(), rows[r].tip);
        EXPECT_FALSE(rig.table->model()->flags(rig.table->model()->index(r, 3)) & Qt::ItemIsEditable);
    }
    QStringList headers;
    for (int c = 0; c < 5; ++c)
        headers << rig.table->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{"#", "Type", "Name", "Status", "Action"}));

    // The rows are replaced as a whole; an empty queue brings the hint back.
    rig.widget.updateModel({});
    // Clear All needs at least one row, and Cancel All needs an active one, so an empty queue
    // offers neither.
    EXPECT_EQ(rig.table->model()->rowCount(), 0);
    EXPECT_TRUE(rig.hint->isVisible());
    EXPECT_FALSE(rig.cancelAll->isEnabled());
}

TEST(FileTransfersWidget, ButtonsFollowWhetherAnythingIsActive)
{
    struct Case
    {
        std::vector<generic_file_transfer_state_t> states;
        bool cancelAll, clearAll;
    };
    // A single pending or in-progress record is enough to enable Cancel All and block Clear All.
    // Once all have ended, in whatever way, the two swap.
    const Case cases[] = {
        {{TRANSFER_PENDING, TRANSFER_IN_PROGRESS, TRANSFER_COMPLETE}, true, false},
        {{TRANSFER_COMPLETE, TRANSFER_COMPLETE, TRANSFER_COMPLETE}, false, true},
        {{TRANSFER_ERROR, TRANSFER_CANCELED, TRANSFER_IN_PROGRESS}, true, false},
        {{TRANSFER_ERROR, TRANSFER_CANCELED}, false, true},
    };
    for (const Case& c : cases) {
        TransfersRig rig;
        QList<generic_file_transfer_info> queue;
        for (size_t i = 0; i < c.states.size(); ++i)
            queue.append(record(QString("u%1").arg(i).toStdString(), c.states[i], 1, int(i) + 1));
        rig.widget.updateModel(queue);
        EXPECT_EQ(rig.cancelAll->isEnabled(), c.cancelAll);
        EXPECT_EQ(rig.clearAll->isEnabled(), c.clearAll);
    }

    // State updates change the buttons as the queue ends.
    TransfersRig rig;
    rig.widget.updateModel({record("a", TRANSFER_PENDING, 1, 1), record("b", TRANSFER_IN_PROGRESS, 1, 2)});
    // The other record is still in progress, so Cancel All stays enabled until that one ends too.
    rig.widget.updateTransferState(record("a", TRANSFER_COMPLETE, 1, 1));
    EXPECT_TRUE(rig.cancelAll->isEnabled());
    rig.widget.updateTransferState(record("b", TRANSFER_ERROR, 1, 2));
    EXPECT_FALSE(rig.cancelAll->isEnabled());
    EXPECT_TRUE(rig.clearAll->isEnabled());
    QSignalSpy clear(&rig.widget, &FileTransfersWidget::clearTransferQueueRequested);
    rig.clearAll->click();
    EXPECT_EQ(clear.count(), 1);
}

TEST(FileTransfersWidget, ProgressThenStateAndHowRecordsAreFound)
{
    TransfersRig rig;
    rig.widget.updateModel({record("a", TRANSFER_IN_PROGRESS, 1, 1), record("", TRANSFER_PENDING, 1, 2),
                            record("c", TRANSFER_PENDING, 2, 3)});
    rig.widget.updateTransferProgress("a", 45);
    EXPECT_EQ(rig.cell(0, 3), "45 %");
    // A further in-progress report keeps the progress text.
    rig.widget.updateTransferState(record("a", TRANSFER_IN_PROGRESS, 1, 1));
    EXPECT_EQ(rig.cell(0, 3), "45 %");
    // Full progress is not completion: the cell reads "100 %" until a state report says Complete.
    rig.widget.updateTransferProgress("a", 100);
    EXPECT_EQ(rig.cell(0, 3), "100 %");
    rig.widget.updateTransferState(record("a", TRANSFER_COMPLETE, 1, 1));
    EXPECT_EQ(rig.cell(0, 3), "Complete");

    // A pending record without a UUID is found by paths, name, type and order.
    generic_file_transfer_info started = record("", TRANSFER_PENDING, 1, 2);
    EXPECT_EQ(rig.widget.rowForTransfer(started), 1);
    // Only the order now differs from the stored record, as the paths and name still carry the 2,
    // and that alone prevents a match.
    started.order = 9;
    EXPECT_EQ(rig.widget.rowForTransfer(started), -1);
    // The stored record has no UUID yet, so the new one is ignored and the fields decide. The
    // state is not among them: in progress still finds the pending row.
    started = record("new-uuid", TRANSFER_IN_PROGRESS, 1, 2);
    EXPECT_EQ(rig.widget.rowForTransfer(started), 1);
    // This update also stores the UUID in the row, which changes how the row is found from here
    // on.
    rig.widget.updateTransferState(started);
    EXPECT_EQ(rig.cell(1, 3), "Pending"); // in progress: the text waits for the first report
    // Once the stored record has a UUID, only the UUID counts.
    generic_file_transfer_info sameFields = record("", TRANSFER_PENDING, 1, 2);
    EXPECT_EQ(rig.widget.rowForTransfer(sameFields), -1);
    // Type 2 and order 7 give other paths and another name, yet the UUID alone finds row 1.
    EXPECT_EQ(rig.widget.rowForTransfer(record("new-uuid", TRANSFER_ERROR, 2, 7)), 1);

    // Updates for transfers without a row change nothing.
    rig.widget.updateTransferState(record("zzz", TRANSFER_ERROR, 1, 1));
    rig.widget.updateTransferProgress("zzz", 50);
    EXPECT_EQ(rig.cell(2, 3), "Pending");
    generic_file_transfer_info out;
    EXPECT_TRUE(rig.widget.getInfoForRow(2, out));
    EXPECT_EQ(out.uuid, "c");
    // Valid rows are 0 to 2 here; the row just past the end and a negative one both return false.
    EXPECT_FALSE(rig.widget.getInfoForRow(3, out));
    EXPECT_FALSE(rig.widget.getInfoForRow(-1, out));
}

TEST(FileTransfersWidget, CancelButtonsAndCancelAll)
{
    TransfersRig rig;
    rig.widget.updateModel({record("a", TRANSFER_PENDING, 1, 1), record("b", TRANSFER_IN_PROGRESS, 1, 2),
                            record("c", TRANSFER_COMPLETE, 1, 3)});
    QSignalSpy cancel(&rig.widget, &FileTransfersWidget::transferCancellationRequested);

    rig.cancelAll->click();
    // Requests go out from the last row to the first, and the completed record "c" is included.
    EXPECT_EQ(cancelledUuids(cancel), (std::vector<std::string>{"c", "b", "a"}));
    cancel.clear();

    QWidget* viewport = rig.table->viewport();
    // Press on row 1's button, release on row 2's: nothing.
    QTest::mousePress(viewport, Qt::LeftButton, {}, rig.buttonCentre(1));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, rig.buttonCentre(2));
    EXPECT_EQ(cancel.count(), 0);
    // A press beside the button, a release on it: nothing.
    QPoint const beside = rig.table->visualRect(rig.table->model()->index(1, 4)).topLeft() + QPoint(1, 1);
    QTest::mousePress(viewport, Qt::LeftButton, {}, beside);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, rig.buttonCentre(1));
    EXPECT_EQ(cancel.count(), 0);
    // Press and release on the same button: that row, whatever its state.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rig.buttonCentre(2));
    // Row 2 is complete and its button still sends a request, so whoever receives the signal has
    // to expect records that have already ended.
    EXPECT_EQ(cancelledUuids(cancel), (std::vector<std::string>{"c"}));
}

// A row that ended in error says why, and a pending one what it waits for, both when the queue is shown
// and when its state changes; a later state without a reason shows only the state.
TEST(FileTransfersWidget, AnErrorRowGivesItsReason)
{
    TransfersRig rig;
    generic_file_transfer_info lost = record("a", TRANSFER_ERROR, 2, 1);
    lost.reason = "the connection to the camera was lost";
    generic_file_transfer_info running = record("b", TRANSFER_IN_PROGRESS, 2, 2);
    generic_file_transfer_info waiting = record("", TRANSFER_PENDING, 2, 4);
    // The third record is an error without a reason and shows plain "Error", with no colon after
    // it.
    rig.widget.updateModel({lost, running, record("c", TRANSFER_ERROR, 2, 3), waiting});
    EXPECT_EQ(rig.cell(0, 3), "Error: the connection to the camera was lost");
    EXPECT_EQ(rig.table->model()->index(0, 3).data(Qt::ToolTipRole).toString(),
              "the connection to the camera was lost");
    EXPECT_EQ(rig.cell(2, 3), "Error");
    EXPECT_EQ(rig.cell(3, 3), "Pending");
    waiting.reason = "waits until the take recording through the stream ends";
    // This record has no UUID and is found by its fields. The reason is not one of them, or the
    // new text would keep the row from being found.
    rig.widget.updateTransferState(waiting);
    EXPECT_EQ(rig.cell(3, 3), "Pending: waits until the take recording through the stream ends");

    running.state = TRANSFER_ERROR;
    running.reason = "there is not enough space on the disk of /media/card: 2.clip needs 4 MB, 1 MB are free";
    rig.widget.updateTransferState(running);
    // The cell holds the state, a colon and the whole reason, even though the reason contains a
    // colon itself; the tip of the same cell holds the reason alone.
    EXPECT_EQ(rig.cell(1, 3), QString::fromStdString("Error: " + running.reason));
    EXPECT_EQ(rig.table->model()->index(1, 3).data(Qt::ToolTipRole).toString().toStdString(), running.reason);
    // A new record for the same UUID with an empty reason, so the old reason has to disappear from
    // both the cell and its tip.
    generic_file_transfer_info done = record("b", TRANSFER_COMPLETE, 2, 2);
    rig.widget.updateTransferState(done);
    EXPECT_EQ(rig.cell(1, 3), "Complete");
    EXPECT_TRUE(rig.table->model()->index(1, 3).data(Qt::ToolTipRole).toString().isEmpty());
}
