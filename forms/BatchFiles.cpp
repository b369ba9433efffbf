#include "BatchFiles.h"

#include "BatchWindow.h"
#include "Csv.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace brevasto {

bool IsBatchFile(const QString &path)
{
    if (path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        return true;
    if (!QFileInfo(path).isFile())
        return false;
    CsvFile file(path, {"name", "link"});
    CsvRecord record;
    if (!file.open())
        return false;
    while (file.next(record)) {
        if (record.fields.size() == 1 && record.fields[0].isEmpty())
            continue;
        return record.error.isEmpty() && record.fields.size() >= 2;
    }
    return false;
}

QStringList FileArguments(const QStringList &arguments)
{
    QStringList files;
    bool options = true;
    for (const QString &argument : arguments.mid(1)) {
        if (options && argument == QStringLiteral("--"))
            options = false;
        else if (!options || !argument.startsWith(u'-'))
            files += argument;
    }
    return files;
}

namespace {

// The batch files a drag carries: local files only, as file managers send them.
QStringList DraggedBatchFiles(const QMimeData *data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile() || !IsBatchFile(url.toLocalFile()))
            return {};
        files += url.toLocalFile();
    }
    return files;
}

// Watches a window and every control in it: a drag of CSV files is taken before the
// control under the pointer sees it, so that a file dropped on the link field opens it
// instead of writing its address into the link.
class BatchFileDrops : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
            m_files = DraggedBatchFiles(static_cast<QDragEnterEvent *>(event)->mimeData());
            [[fallthrough]];
        case QEvent::DragMove: {
            auto *drag = static_cast<QDragMoveEvent *>(event);
            if (m_files.isEmpty())
                return false;
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            QStringList files = DraggedBatchFiles(drop->mimeData());
            // Over X11 a drop's addresses are asked of the dragging program once more, and
            // some answer only while the drag moves: the files it entered with are the same.
            if (files.isEmpty() && drop->mimeData() && drop->mimeData()->hasUrls())
                files = std::exchange(m_files, {});
            if (files.isEmpty())
                return false;
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            for (const QString &file : files)
                BatchWindow::open(file);
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    QStringList m_files; // the batch files of the drag over the window
};

} // namespace

void AcceptBatchFileDrops(QWidget *window)
{
    auto *drops = new BatchFileDrops(window);
    window->setAcceptDrops(true);
    window->installEventFilter(drops);
    for (QWidget *control : window->findChildren<QWidget *>())
        control->installEventFilter(drops);
}

} // namespace brevasto
