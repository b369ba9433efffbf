#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace brevasto {

struct SaveFileRequest
{
    QString caption;
    QString proposedPath; // folder and file name offered first
    QString filter;       // filters parted by ";;", the first one chosen at first
};

// What the user chose in the save dialog: the path as typed (empty for Cancel) and the
// filter chosen last (empty: the first one).
struct SaveFileAnswer
{
    SaveFileAnswer(QString chosenPath = {}, QString chosenFilter = {})
        : path(std::move(chosenPath))
        , filter(std::move(chosenFilter))
    {}
    QString path;
    QString filter;
};

// Answers save dialogs in place of the user while set, so tests never wait on a modal
// dialog.
using SaveFileHook = std::function<SaveFileAnswer(const SaveFileRequest &)>;
void SetSaveFileHook(SaveFileHook hook);

// Asks where to save; an empty string when the user cancels. A name typed without an
// extension gets the chosen filter's (`mypage` with "PHP pages (*.php)" is saved as
// `mypage.php`), as desktop programs do. The dialog itself does not ask about replacing a
// file: the caller does, in a box of its own, about the name with its extension.
QString AskSaveFileName(QWidget *parent, const SaveFileRequest &request);

// `path` with the extension of `filter` ("Name (*.ext *.other)") when its file name has
// none; unchanged for a filter of no single extension, such as "All files (*)".
QString WithFilterExtension(const QString &path, const QString &filter);

} // namespace brevasto
