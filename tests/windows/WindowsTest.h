// The fixture of the window tests: an application whose boxes are scripted,
// temporary files, and a wiper stand-in that records its parameter text.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "support/TempDir.h"
#include "tests/windows/ScriptedServices.h"

// Readable QStrings in the failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace morvane::test {

class WindowsTest : public ::testing::Test {
protected:
    WindowsTest() { app.SetTitle("Morvane v2.0"); }

    // Processes messages until the window's operation has ended.
    static void WaitIdle(const TForm& form) {
        QElapsedTimer timer;
        timer.start();
        while (form.Busy() && timer.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents();
        ASSERT_FALSE(form.Busy()) << "the operation did not end";
    }

    // A program that appends its one argument to a file, one line per start.
    std::string Recorder() {
        const std::string program = dir / "recorder.sh";
        std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << RecordPath() << "'\n";
        ::chmod(program.c_str(), 0755);
        return program;
    }
    std::string RecordPath() const { return dir / "record.txt"; }

    // The lines the recorder wrote, waiting until there are at least `expected`.
    // That no start happened is told by Exec1.Instance, which each start changes.
    std::vector<std::string> Recorded(std::size_t expected) const {
        std::vector<std::string> lines;
        for (int i = 0; i < 200; ++i) {
            lines.clear();
            std::ifstream in(RecordPath());
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            if (lines.size() >= expected) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return lines;
    }

    TScriptedServices services;
    TApplication app{services};
    TempDir dir;
};

}  // namespace morvane::test
