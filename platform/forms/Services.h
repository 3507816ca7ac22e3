// The modal boxes and file dialogs of the window layer. The application
// shows them through this service so that tests can answer them instead of
// a person. Every call runs on the user-interface thread. `parent` is the
// window a box belongs to (it stays above it, modal to it), null for none.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QString>

class QDialog;
class QWidget;

namespace morvane {

class IFormServices {
public:
    virtual ~IFormServices() = default;

    // An error box with one OK button.
    virtual void ShowError(QWidget* parent, const QString& caption, const QString& message) = 0;
    // One line of text; nothing when cancelled. `masked` shows '*' for each
    // character, and the caller then holds the text's only copy.
    virtual std::optional<QString> InputBox(QWidget* parent, const QString& caption, const QString& prompt,
                                            const QString& defaultValue, bool masked) = 0;
    // A question with Yes and No, No the default (what Enter chooses); true for Yes.
    virtual bool Confirm(QWidget* parent, const QString& caption, const QString& question) = 0;
    // Closes the question Confirm shows for `parent`, if one is open, as if No
    // were chosen: what it asked about is over. Other windows' questions stay.
    virtual void CloseQuestion(QWidget* parent) = 0;
    // File dialogs: the chosen path, nothing when cancelled. `filter` is in
    // Qt's form ("All Philes (*)"); `fileName` is the name the dialog starts with.
    virtual std::optional<QString> OpenFileName(QWidget* parent, const QString& title, const QString& filter,
                                                const QString& fileName) = 0;
    virtual std::optional<QString> SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                                                const QString& fileName) = 0;
};

// The real boxes and dialogs, on Qt.
class TQtServices final : public IFormServices {
public:
    void ShowError(QWidget* parent, const QString& caption, const QString& message) override;
    std::optional<QString> InputBox(QWidget* parent, const QString& caption, const QString& prompt,
                                    const QString& defaultValue, bool masked) override;
    bool Confirm(QWidget* parent, const QString& caption, const QString& question) override;
    void CloseQuestion(QWidget* parent) override;
    std::optional<QString> OpenFileName(QWidget* parent, const QString& title, const QString& filter,
                                        const QString& fileName) override;
    std::optional<QString> SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                                        const QString& fileName) override;

private:
    // The open question boxes with their windows, the one asked last at the end.
    std::vector<std::pair<QWidget*, QDialog*>> questions_;
};

}  // namespace morvane
