/*
 * Asks for a save name and completes it with an extension. The answer comes from the hook stored
 * in HookSlot when one is set, else from Qt's save dialog. The typed name then gets the extension
 * of the filter in force.
 */
#include "FileDialog.h"

#include "Hook.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace brevasto {

void SetSaveFileHook(SaveFileHook hook)
{
    HookSlot<SaveFileHook>() = std::move(hook);
}

QString WithFilterExtension(const QString &path, const QString &filter)
{
    const QFileInfo file(path);
    // An empty path (Cancel) stays empty, and a name that already has a suffix is kept as typed.
    if (path.isEmpty() || !file.suffix().isEmpty())
        return path;
    // Takes the last parenthesised group at the filter's end: "PHP pages (*.php *.inc)" gives
    // "*.php *.inc", and only its first pattern is used.
    static const QRegularExpression patterns(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    const QRegularExpressionMatch match = patterns.match(filter);
    if (!match.hasMatch())
        return path;
    const QString first = match.captured(1).split(u' ', Qt::SkipEmptyParts).value(0);
    // The pattern must be "*." and one extension with no wildcard, dot or slash, so "*" or
    // "*.tar.gz" leave the path unchanged.
    static const QRegularExpression plainExtension(QStringLiteral("^\\*\\.([^*?\\[\\]./]+)$"));
    const QRegularExpressionMatch extension = plainExtension.match(first);
    if (!extension.hasMatch())
        return path;
    // "mypage." means the same name as "mypage" to the user, not a name with two dots.
    QString named = path;
    if (named.endsWith(u'.'))
        named.chop(1);
    return named + u'.' + extension.captured(1);
}

QString AskSaveFileName(QWidget *parent, const SaveFileRequest &request)
{
    SaveFileAnswer answer;
    if (HookSlot<SaveFileHook>()) {
        answer = HookSlot<SaveFileHook>()(request);
    } else {
        answer.path =
            QFileDialog::getSaveFileName(parent, request.caption, request.proposedPath, request.filter,
                                         &answer.filter, QFileDialog::DontConfirmOverwrite);
    }
    // With no filter reported, the request's first filter is used: "PHP (*.php);;All (*)" gives
    // "PHP (*.php)".
    const QString filter =
        answer.filter.isEmpty() ? request.filter.section(QStringLiteral(";;"), 0, 0) : answer.filter;
    return WithFilterExtension(answer.path, filter);
}

} // namespace brevasto
