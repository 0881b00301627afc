// Start-up jobs: posted ones run on the next turn of the event loop, held ones only when released,
// in order, with the jobs they post themselves, and never for a context that is gone.
#include "startupjobs.h"
#include "windowtestsupport.h"

#include <QObject>
#include <gtest/gtest.h>
#include <memory>
#include <string>

TEST(StartupJobs, HeldJobsRunInOrderWhenReleasedAndOnlyForLiveContexts)
{
    testsupport::EnsureQApplication();
    QObject context;
    auto gone = std::make_unique<QObject>();
    std::string ran;
    CStartupJobs::Hold();
    ASSERT_TRUE(CStartupJobs::IsHeld());
    CStartupJobs::Post(&context, [&] {
        ran += "a";
        // Posted while the held ones run: after them, still before Release returns.
        CStartupJobs::Post(&context, [&] { ran += "c"; });
    });
    CStartupJobs::Post(gone.get(), [&] { ran += "x"; });
    CStartupJobs::Post(&context, [&] { ran += "b"; });
    gone.reset();
    // The event loop turns (the window's first paint) without them.
    testsupport::WaitFor([] { return false; }, 30);
    EXPECT_EQ(ran, "");
    CStartupJobs::Release();
    EXPECT_EQ(ran, "abc");
    EXPECT_FALSE(CStartupJobs::IsHeld());
}

TEST(StartupJobs, WithoutHoldAJobRunsOnTheNextTurnOfTheEventLoop)
{
    testsupport::EnsureQApplication();
    QObject context;
    auto gone = std::make_unique<QObject>();
    std::string ran;
    CStartupJobs::Post(&context, [&] { ran += "a"; });
    CStartupJobs::Post(gone.get(), [&] { ran += "x"; });
    EXPECT_EQ(ran, "");
    gone.reset();
    EXPECT_TRUE(testsupport::WaitFor([&] { return !ran.empty(); }, 2000));
    testsupport::WaitFor([] { return false; }, 30);
    EXPECT_EQ(ran, "a");
}
