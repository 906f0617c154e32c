// The X11 event pump: a few events in quick succession (a shortcut's placement and the window
// manager's answers) are each read at once; a long stream may be read in batches, and loses
// nothing.
#include "ui/adapters/QtX11EventPump.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Events are bytes written into a pipe; dispatch() reads whatever is there.
class PipeEvents : public EventSource {
public:
    PipeEvents() {
        if (::pipe2(m_ends, O_NONBLOCK | O_CLOEXEC) != 0)
            m_ends[0] = m_ends[1] = -1;
    }
    ~PipeEvents() override {
        for (int end : m_ends)
            if (end >= 0)
                ::close(end);
    }
    PipeEvents(const PipeEvents&) = delete;
    PipeEvents& operator=(const PipeEvents&) = delete;

    int fileDescriptor() const override { return m_ends[0]; }
    std::optional<Clock::time_point> nextDeadline() const override { return std::nullopt; }
    void dispatch() override {
        char buffer[256];
        ssize_t got = 0;
        while ((got = ::read(m_ends[0], buffer, sizeof buffer)) > 0)
            delivered += static_cast<int>(got);
    }
    // Nothing is ever read ahead here.
    void dispatchQueued() override {}
    bool hasError() const override { return m_ends[0] < 0; }

    bool send() { return ::write(m_ends[1], "e", 1) == 1; }

    int delivered = 0;

private:
    int m_ends[2];
};

TEST(QtX11EventPump, EachOfAFewEventsInQuickSuccessionIsReadAtOnce) {
    PipeEvents events;
    ASSERT_FALSE(events.hasError());
    QtX11EventPump pump(events);
    QCoreApplication::processEvents();
    // One pass of the loop each, no timer allowed to fire: what a held event would need.
    for (int sent = 1; sent <= 10; ++sent) {
        ASSERT_TRUE(events.send());
        QCoreApplication::processEvents();
        EXPECT_EQ(events.delivered, sent) << "event " << sent << " waited";
    }
}

TEST(QtX11EventPump, ALongStreamLosesNothing) {
    PipeEvents events;
    ASSERT_FALSE(events.hasError());
    QtX11EventPump pump(events);
    for (int sent = 0; sent < 500; ++sent) {
        ASSERT_TRUE(events.send());
        QCoreApplication::processEvents();
    }
    const QDeadlineTimer patience(10000);
    while (events.delivered < 500 && !patience.hasExpired())
        QTest::qWait(5);
    EXPECT_EQ(events.delivered, 500);
}

} // namespace
