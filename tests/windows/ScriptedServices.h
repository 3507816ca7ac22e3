// Answers the application's boxes and dialogs from a script and records what
// they showed.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QString>

#include "platform/forms/Services.h"

namespace morvane::test {

class TScriptedServices final : public IFormServices {
public:
    struct Shown {
        QString Caption;
        QString Message;
    };

    // Answers, taken in order; a box with no answer left fails the test.
    std::deque<std::optional<QString>> InputAnswers;
    std::deque<std::optional<QString>> FileAnswers;
    std::deque<bool> ConfirmAnswers;

    std::vector<Shown> Errors;
    std::vector<QString> InputPrompts;
    std::vector<QString> FileTitles;  // of every file dialog, with the name it started with
    std::vector<QString> FileStartNames;
    std::vector<QString> Questions;
    // The window each box belonged to, in the order they were shown.
    std::vector<QWidget*> Parents;

    // Runs while a question is open, until CloseQuestion (when set); the
    // question then answers No without taking an answer.
    std::function<void()> WhileAsking;
    int ClosedQuestions = 0;

    void ShowError(QWidget* parent, const QString& caption, const QString& message) override {
        Parents.push_back(parent);
        Errors.push_back({caption, message});
    }

    std::optional<QString> InputBox(QWidget* parent, const QString& caption, const QString& prompt, const QString&,
                                    bool masked) override {
        Parents.push_back(parent);
        InputPrompts.push_back(caption + "|" + prompt + (masked ? "|masked" : ""));
        return Take(InputAnswers, "input box");
    }

    bool Confirm(QWidget* parent, const QString&, const QString& question) override {
        Parents.push_back(parent);
        Questions.push_back(question);
        if (WhileAsking) {
            const int closed = ClosedQuestions;
            askingFor_.push_back(parent);
            WhileAsking();
            askingFor_.pop_back();
            if (ClosedQuestions != closed) return false;
        }
        return Take(ConfirmAnswers, "question");
    }

    void CloseQuestion(QWidget* parent) override {
        if (std::find(askingFor_.begin(), askingFor_.end(), parent) != askingFor_.end()) ++ClosedQuestions;
    }
    bool Asking() const { return !askingFor_.empty(); }

    std::optional<QString> OpenFileName(QWidget*, const QString& title, const QString&, const QString& name) override {
        FileTitles.push_back(title);
        FileStartNames.push_back(name);
        return Take(FileAnswers, "file dialog");
    }
    std::optional<QString> SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                                        const QString& name) override {
        return OpenFileName(parent, title, filter, name);
    }

    std::vector<QString> Messages() const {
        std::vector<QString> m;
        for (const auto& e : Errors) m.push_back(e.Message);
        return m;
    }

private:
    std::vector<QWidget*> askingFor_;  // the windows whose questions are open

    template <class T>
    static T Take(std::deque<T>& answers, const char* what) {
        if (answers.empty()) throw std::logic_error(std::string("unexpected ") + what);
        T a = answers.front();
        answers.pop_front();
        return a;
    }
};

}  // namespace morvane::test
