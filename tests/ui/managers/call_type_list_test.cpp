// The call-type list: its model over plain rows and FillCallTypeList.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>

#include "model/call_types.h"
#include "store/config_store.h"
#include "support/qt_test_app.h"
#include "ui/managers/call_type_list.h"

namespace tollwick {
namespace {

// Checks how a list of call types is filled from a store and how its model inserts, replaces,
// removes and finds rows. Listed reads the model back through its data roles as pairs of name and
// slot, so one comparison covers content and order. The fixture stores three types and frees the
// middle slot, and a Qt model tester stays attached while the tests change the rows.
std::vector<std::pair<std::string, int>> Listed(const CCallTypeList& list) {
    std::vector<std::pair<std::string, int>> rows;
    const CallTypeListModel& model = list.Model();
    for (int i = 0; i < model.rowCount(); ++i)
        rows.emplace_back(model.index(i).data().toString().toStdString(),
                          model.index(i).data(CallTypeListModel::kSlotRole).toInt());
    return rows;
}

class CallTypeListTest : public ::testing::Test, public test::WithQtApp {
protected:
    CallTypeListTest() {
        // Slots 1 to 3 with slot 2 freed.
        for (const char* name : {"Mobile", "Premium", "Internet"}) AddOtherCallType(*store_, name);
        DeleteOtherCallType(*store_, 2);
    }
    std::unique_ptr<ConfigStore> store_ = ConfigStore::inMemory();
    CCallTypeList list_;
    // Declared after list_, so it is destroyed before the model it watches.
    QAbstractItemModelTester tester_{&list_.Model(),
                                     QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(CallTypeListTest, FillsStandardThenOtherTypesInSlotOrderWithoutFreeSlots) {
    using Rows = std::vector<std::pair<std::string, int>>;
    // The first flag puts the standard types in front, all with slot 0; the second selects the
    // first row.
    FillCallTypeList(list_, *store_, true, false);
    EXPECT_EQ(Listed(list_), (Rows{{"National Call", 0},
                                   {"Local Call", 0},
                                   {"Low Call", 0},
                                   {"Free Call", 0},
                                   {"Mobile", 1},
                                   {"Internet", 3}}));
    EXPECT_EQ(list_.SelectedRow(), -1);

    FillCallTypeList(list_, *store_, false, true);
    EXPECT_EQ(Listed(list_), (Rows{{"Mobile", 1}, {"Internet", 3}}));
    EXPECT_EQ(list_.SelectedRow(), 0);
    EXPECT_EQ(list_.SelectedName(), "Mobile");
    EXPECT_EQ(list_.SelectedSlot(), 1);

    auto empty = ConfigStore::inMemory();
    FillCallTypeList(list_, *empty, false, true);
    EXPECT_EQ(list_.Model().rowCount(), 0);
    // With no rows there is nothing to select, and the slot reads 0, as it does for a standard
    // type.
    EXPECT_EQ(list_.SelectedRow(), -1);
    EXPECT_EQ(list_.SelectedSlot(), 0);
}

TEST_F(CallTypeListTest, RowsAreInsertedRemovedReplacedAndFoundInAnyCase) {
    FillCallTypeList(list_, *store_, false, false);
    list_.Model().InsertRow(1, {"Premium", 2});
    // After the insertion the rows are Mobile, Premium, Internet, so row 2 is Internet.
    list_.Model().ReplaceRow(2, {"Broadband", 3});
    EXPECT_EQ(list_.Model().FindExact("premium"), 1);
    EXPECT_EQ(list_.Model().FindExact("BROADBAND"), 2);
    EXPECT_EQ(list_.Model().FindExact("Internet"), -1);
    EXPECT_EQ(list_.Model().FindExact("Broad"), -1) << "whole names only";
    list_.Model().RemoveRow(0);
    list_.Model().RemoveRow(5); // out of range: nothing
    EXPECT_EQ(Listed(list_),
              (std::vector<std::pair<std::string, int>>{{"Premium", 2}, {"Broadband", 3}}));
}

} // namespace
} // namespace tollwick
