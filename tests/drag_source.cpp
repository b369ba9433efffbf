// A file dragged as a file manager drags it: a window of its own that, once pressed,
// starts a drag of the files named on its command line (their file: addresses and their
// paths as text), over the X server's own drag and drop protocol. Says what the drop
// target answered, and ends.

#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <cstdio>

namespace {

class DragSource : public QLabel
{
public:
    explicit DragSource(QList<QUrl> files)
        : QLabel(QStringLiteral("drag me"))
        , m_files(std::move(files))
    {
        setWindowTitle(QStringLiteral("drag source"));
    }

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        auto *data = new QMimeData;
        data->setUrls(m_files);
        QStringList paths;
        for (const QUrl &file : m_files)
            paths += file.toLocalFile();
        data->setText(paths.join(u'\n'));
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction done =
            drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
        std::printf("%s\n", done == Qt::IgnoreAction ? "ignored" : "dropped");
        std::fflush(stdout);
        QApplication::quit();
    }

private:
    QList<QUrl> m_files;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QList<QUrl> files;
    for (const QString &argument : QApplication::arguments().mid(1))
        files += QUrl::fromLocalFile(argument);
    DragSource source(files);
    source.setGeometry(0, 0, 200, 100);
    source.show();
    return app.exec();
}
