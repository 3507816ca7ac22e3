// A long operation: progress, inputs disabled, and stopping it from the
// launcher or from the window's own Close button.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <type_traits>

#include "app/Startup.h"
#include "platform/forms/Text.h"
#include "tests/windows/WindowsTest.h"
#include "windows/BlowfishWindow.h"
#include "windows/XorWindow.h"

namespace morvane::test {
namespace {

// A long run in the Blowfish window or the XOR window, the source to be wiped.
template <class Form>
class LongRunTest : public WindowsTest {
protected:
    static constexpr bool Xor = std::is_same_v<Form, TForm101>;
    static constexpr const char* Finished = Xor ? "XOR- Finished" : "Blowfish Algorithm- Finished";
    static constexpr const char* Closed = Xor ? "XOR Algorithm" : "Blowfish Algorithm";

    LongRunTest() {
        CreateWindows(app, m);
        if constexpr (Xor) {
            form = m.Windows.Form101;
            services.InputAnswers = {QString("a long password")};  // the verification
        } else {
            form = m.Windows.Form104;
            services.InputAnswers = {QString("a long password")};  // asked again before the wipe
        }
        WriteFile(dir / "big", RandomBytes(48 << 20));
        form->WiperProgram = [p = Recorder()] { return p; };
        form->Edit1->setText("a long password");
        form->Edit2->setText(PathText(dir / "big"));
        form->Edit3->setText(PathText(dir / "big.out"));
        form->CheckBox1->setChecked(true);
    }

    TMorvane m;
    Form* form = nullptr;
};

using ProgressTest = LongRunTest<TForm104>;

TEST_F(ProgressTest, ShowsProgressWhileTheInputsAreDisabled) {
    form->Show();
    EXPECT_FALSE(form->ProgressBar1->isVisible());
    form->Button2->click();
    EXPECT_TRUE(form->Busy());
    EXPECT_TRUE(form->ProgressBar1->isVisible());
    EXPECT_FALSE(form->Button2->isEnabled());
    EXPECT_FALSE(form->Edit1->isEnabled());
    int highest = 0;
    while (form->Busy()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        highest = std::max(highest, form->ProgressBar1->value());
    }
    QCoreApplication::processEvents();
    EXPECT_GT(highest, 50);
    EXPECT_FALSE(form->ProgressBar1->isVisible());
    EXPECT_TRUE(form->Button2->isEnabled());
    EXPECT_EQ(form->Caption(), "Blowfish Algorithm- Finished");
    EXPECT_EQ(services.Messages(), std::vector<QString>{});
    EXPECT_EQ(Recorded(1).size(), 1u);
}

// A source that does not end by itself: a FIFO fed by a thread of its own at
// 64 KiB a millisecond, so that a run reading it is still under way when a
// test stops it, whatever the machine's load. It ends after 256 MiB (seconds
// later), so that a stop that does not work shows as an output, not a hang.
class TEndlessSource {
public:
    explicit TEndlessSource(std::string path) : path_(std::move(path)) {
        ::mkfifo(path_.c_str(), 0600);
        thread_ = std::thread([this] { Feed(); });
    }
    ~TEndlessSource() {
        stop_ = true;
        // A reader of our own lets the feeder's open return if no run opened
        // it, and drains the pipe: a write that began before the stop would
        // otherwise wait for ever on a full pipe that this reader keeps open.
        const int reader = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        std::vector<char> drained(64 << 10);
        while (!done_) {
            if (reader >= 0 && ::read(reader, drained.data(), drained.size()) > 0) continue;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        thread_.join();
        if (reader >= 0) ::close(reader);
    }
    std::uint64_t Written() const { return written_; }

private:
    void Feed() {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);  // a reader that went away is EPIPE here
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) {
            const std::vector<char> chunk(64 << 10, 'x');
            while (!stop_ && written_<Limit&& ::write(fd, chunk.data(), chunk.size())> 0) {
                written_ += chunk.size();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ::close(fd);
        }
        done_ = true;
    }

    static constexpr std::uint64_t Limit = 256 << 20;

    std::string path_;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> written_{0};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

TEST_F(ProgressTest, ClosingTheLauncherAsksAndStoppingLeavesNoOutput) {
    std::filesystem::remove(dir / "big");
    const TEndlessSource source(dir / "big");
    form->CheckBox1->setChecked(false);  // a FIFO is not a file to wipe
    m.Form100->Show();
    form->Show();
    form->Button2->click();
    QElapsedTimer timer;
    timer.start();
    while (form->Busy() && source.Written() < (4u << 20) && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(form->Busy()) << "the run ended before its source did";

    services.ConfirmAnswers = {false};
    m.Form100->Close();
    EXPECT_TRUE(m.Form100->isVisible());
    EXPECT_TRUE(form->Busy());

    services.ConfirmAnswers = {true};
    m.Form100->Close();
    EXPECT_FALSE(form->Busy());
    EXPECT_FALSE(m.Form100->isVisible());
    EXPECT_EQ(services.Questions, std::vector<QString>(2, "An operation is still running. Stop it?"));
    EXPECT_TRUE(services.Errors.empty());
    EXPECT_EQ(form->Caption(), "Blowfish Algorithm- Finished");
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"big", "recorder.sh"}));
    EXPECT_EQ(form->Exec1.Instance(), 0);
}

template <class Form>
class CloseButtonTest : public LongRunTest<Form> {
protected:
    CloseButtonTest() { this->form->Show(); }

    // Starts an encryption and presses the window's Close button during it,
    // answering the question with `stop`.
    void CloseDuringTheRun(bool stop) {
        Form& form = *this->form;
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        ASSERT_TRUE(form.Busy());
        EXPECT_FALSE(form.Button3->isEnabled());
        EXPECT_TRUE(form.Button4->isEnabled());
        this->services.ConfirmAnswers = {stop};
        QTest::mouseClick(form.Button4, Qt::LeftButton);
        EXPECT_EQ(this->services.Questions, std::vector<QString>{"An operation is still running. Stop it?"});
    }
};

struct WindowNames {
    template <class Form>
    static std::string GetName(int) {
        return std::is_same_v<Form, TForm101> ? "XOR" : "Blowfish";
    }
};
using LongRunWindows = ::testing::Types<TForm104, TForm101>;
TYPED_TEST_SUITE(CloseButtonTest, LongRunWindows, WindowNames);

TYPED_TEST(CloseButtonTest, AnsweringNoKeepsTheRunAndTheWindow) {
    auto& form = *this->form;
    this->CloseDuringTheRun(false);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.Busy());
    this->WaitIdle(form);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Caption(), this->Finished);
    EXPECT_TRUE(this->services.Errors.empty());
    EXPECT_GE(std::filesystem::file_size(this->dir / "big.out"), std::uintmax_t{48} << 20);
    EXPECT_EQ(this->Recorded(1), std::vector<std::string>{this->dir / "big/C100"});
}

TYPED_TEST(CloseButtonTest, AnsweringYesStopsTheRunWithoutOutputAndCloses) {
    auto& form = *this->form;
    this->CloseDuringTheRun(true);
    EXPECT_FALSE(form.Busy());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.Caption(), this->Closed);
    EXPECT_TRUE(this->services.Errors.empty());
    EXPECT_EQ(this->dir.List(), (std::vector<std::string>{"big", "recorder.sh"}));
    EXPECT_EQ(form.Exec1.Instance(), 0);
}

}  // namespace
}  // namespace morvane::test
