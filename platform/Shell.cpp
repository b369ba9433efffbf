#include "Shell.h"

#include "Hook.h"

#include <QDesktopServices>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QUrl>

namespace brevasto {

void SetBrowserHook(BrowserHook hook)
{
    HookSlot<BrowserHook>() = std::move(hook);
}

namespace {

// $BROWSER, as xdg-open and most Unix tools read it: browser commands separated by
// colons, each given the address in place of "%s", or after its words when it has none.
bool OpenWithBrowserVariable(const QString &address)
{
    const QString variable = QProcessEnvironment::systemEnvironment().value(QStringLiteral("BROWSER"));
    for (const QString &command : variable.split(u':', Qt::SkipEmptyParts)) {
        QStringList words = QProcess::splitCommand(command);
        if (words.isEmpty())
            continue;
        bool placed = false;
        for (QString &word : words)
            if (word.contains(QStringLiteral("%s"))) {
                word.replace(QStringLiteral("%s"), address);
                placed = true;
            }
        if (!placed)
            words.append(address);
        const QString program = words.takeFirst();
        if (QProcess::startDetached(program, words))
            return true;
    }
    return false;
}

} // namespace

void OpenInBrowser(const QString &address)
{
    if (HookSlot<BrowserHook>())
        return HookSlot<BrowserHook>()(address);
    if (!OpenWithBrowserVariable(address))
        QDesktopServices::openUrl(QUrl(address));
}

void OpenInFileManager(const QString &folder)
{
    const QUrl address = QUrl::fromLocalFile(folder);
    if (HookSlot<BrowserHook>())
        return HookSlot<BrowserHook>()(address.toString());
    QDesktopServices::openUrl(address);
}

} // namespace brevasto
