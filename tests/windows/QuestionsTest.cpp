// The real question boxes: closing one window's question leaves another
// window's open, whichever was asked last.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

#include "platform/forms/Services.h"

namespace morvane::test {
namespace {

// Runs `step` once the box asked last is open.
void WhenAsked(std::function<void(QMessageBox&)> step) {
    QTimer::singleShot(0, [step = std::move(step)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        step(*box);
    });
}

TEST(QuestionsTest, ClosingAWindowsQuestionLeavesAnotherWindowsOpen) {
    TQtServices services;
    QWidget stopping;
    QWidget wiping;
    bool wipe = false;
    bool wipeStillOpen = false;
    bool stopStillOpen = false;
    // The stop question of one window is open when another window asks
    // whether to wipe; then the first one's run ends.
    WhenAsked([&](QMessageBox& stopQuestion) {
        WhenAsked([&](QMessageBox& wipeQuestion) {
            services.CloseQuestion(&stopping);
            wipeStillOpen = wipeQuestion.isVisible();
            if (wipeStillOpen) wipeQuestion.button(QMessageBox::Yes)->click();
        });
        wipe = services.Confirm(&wiping, "Morvane", "Wipe the encrypted source anyway?");
        stopStillOpen = stopQuestion.isVisible();
        if (stopStillOpen) stopQuestion.button(QMessageBox::No)->click();
    });
    const bool stop = services.Confirm(&stopping, "Morvane", "An operation is still running. Stop it?");

    EXPECT_FALSE(stop);
    EXPECT_FALSE(stopStillOpen);
    EXPECT_TRUE(wipeStillOpen);
    EXPECT_TRUE(wipe);
}

}  // namespace
}  // namespace morvane::test
