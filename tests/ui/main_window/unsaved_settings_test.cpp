// A store whose rewrite fails (a full disk at that moment) while the log is
// still writable: the limit totals of the calls logged meanwhile reach the
// store file later, and at exit; the Messages area says why meanwhile.

#include <filesystem>
#include <sys/stat.h>

#include "costing/cost_limits.h"
#include "model/call_types.h"
#include "platform/atomic_file.h"
#include "support/ui_fixture.h"
#include "ui/main_window/tollwick_dlg.h"

namespace tollwick {
namespace {

class UnsavedSettingsTest : public test::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        SetPhoneEntryCallType(Store(), "Home", "Local Call");
        for (const char* band : {"Peak Rate", "Off Peak Rate", "Weekend Rate", "Other Rate"})
            Store().writeString(kSection, band, "6.000000"); // 0.10 a second
        Store().writeString(kSection, "MinCallCost", "0.00");
        SetLimit("Local Call", kCostLimit, 15, 1000.0f, 1);
    }

    // The store file's rewrite fails while a folder with an entry stands in its place.
    void BlockTheStore() {
        ASSERT_EQ(std::rename(StorePath().c_str(), (StorePath() + ".real").c_str()), 0);
        ASSERT_EQ(mkdir(StorePath().c_str(), 0700), 0);
        ASSERT_EQ(mkdir((StorePath() + "/in-the-way").c_str(), 0700), 0);
    }
    void UnblockTheStore() {
        std::filesystem::remove_all(StorePath());
        ASSERT_EQ(std::rename((StorePath() + ".real").c_str(), StorePath().c_str()), 0);
    }

    void Call(RemoteHandle handle, int seconds) {
        const std::size_t before = LoggedCalls().size();
        Dial(handle, "Home");
        clock_.advanceSeconds(seconds);
        HangUp(handle);
        ASSERT_TRUE(WaitFor([&] { return LoggedCalls().size() == before + 1; }));
    }

    float LoggedTotal() const {
        float total = 0;
        for (const CallRecord& r : LoggedCalls()) total += r.cost;
        return total;
    }
    float TotalOnDisk() const {
        auto stored = ConfigStore::openFile(StorePath(), ConfigStore::Mode::ReadOnly);
        return std::stof(stored->readString(kSection, "TotalCost", "-1"));
    }
    QString Messages() { return window_->MessagesText(); }

    static constexpr const char* kSection = "PhoneLine1\\Costings\\Local Call";
};

TEST_F(UnsavedSettingsTest, TotalsTheStoreCouldNotTakeAreWrittenAtExit) {
    BlockTheStore();
    Call(1, 10);
    Call(2, 20);
    Heartbeat();
    EXPECT_TRUE(Messages().startsWith("Messages:\nThe settings could not be saved ("))
        << Messages().toStdString();
    EXPECT_TRUE(Messages().endsWith(").  Tollwick keeps trying.")) << Messages().toStdString();
    GrabPng(*window_, "main-window-settings-not-saved");
    Call(3, 30);
    UnblockTheStore();
    const float logged = LoggedTotal();
    EXPECT_NEAR(logged, 6.0f, 0.01f);

    // Exit at once, with no heartbeat between: the window goes, then the application.
    window_->reject();
    window_.reset();
    app_.reset();
    EXPECT_NEAR(TotalOnDisk(), logged, 0.01f);

    app_ = std::make_unique<CTollwickApp>();
    ASSERT_EQ(Start(), CTollwickApp::StartResult::Running);
    EXPECT_NEAR(std::stof(app_->GetStore().readString(kSection, "TotalCost", "-1")), 6.0f, 0.01f);
}

TEST_F(UnsavedSettingsTest, LaterHeartbeatsTryAgainAndTakeTheMessageBack) {
    window_->ShowNewEntriesMessage();
    const QString before = Messages();
    BlockTheStore();
    Call(1, 10);
    Heartbeat();
    EXPECT_TRUE(Messages().startsWith("Messages:\nThe settings could not be saved ("))
        << Messages().toStdString();
    Heartbeat();
    UnblockTheStore();
    // Tried again after a pause of a second, then of two.
    EXPECT_TRUE(WaitFor(
        [&] {
            Heartbeat();
            return Messages() == before;
        },
        5000));
    EXPECT_NEAR(TotalOnDisk(), 1.0f, 0.01f);
}

} // namespace
} // namespace tollwick
