// The window as a screen reader meets it: the real program on an X server of its own,
// its accessibility tree read over AT-SPI, the desktop's accessibility bus, as Orca reads
// it. Needs dbus-daemon and at-spi2-core.

#include "Needs.h"
#include "VirtualDisplay.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int CallMs = 5000;
const QString Launcher = u"/usr/libexec/at-spi-bus-launcher"_s;

// AT-SPI's state bits (atspi-constants.h).
constexpr int StateShowing = 25;
constexpr int StateVisible = 30;

struct Node
{
    QString service;
    QString path;
};

// One object of the tree as read over the bus.
struct Seen
{
    QString role;
    QString name;
    QList<uint> states;
    QList<Node> children;

    bool has(int state) const
    {
        const int word = state / 32;
        return word < states.size() && (states[word] >> (state % 32)) & 1u;
    }
};

QDBusMessage Call(const QDBusConnection &bus, const Node &node, const QString &interface,
                  const QString &method, const QVariantList &arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(node.service, node.path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, CallMs);
}

// An object as the bus refers to it: its service and its path.
Node NodeOf(const QDBusArgument &reference)
{
    Node node;
    QDBusObjectPath path;
    reference.beginStructure();
    reference >> node.service >> path;
    reference.endStructure();
    node.path = path.path();
    return node;
}

QList<Node> Children(const QDBusConnection &bus, const Node &node)
{
    const QDBusMessage reply = Call(bus, node, u"org.a11y.atspi.Accessible"_s, u"GetChildren"_s);
    QList<Node> children;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return children;
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd())
        children.append(NodeOf(list));
    list.endArray();
    return children;
}

Seen Read(const QDBusConnection &bus, const Node &node)
{
    Seen seen;
    const auto first = [](const QDBusMessage &reply) {
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                   ? reply.arguments().constFirst()
                   : QVariant();
    };
    seen.role = first(Call(bus, node, u"org.a11y.atspi.Accessible"_s, u"GetRoleName"_s)).toString();
    seen.name = first(Call(bus, node, u"org.freedesktop.DBus.Properties"_s, u"Get"_s,
                           {u"org.a11y.atspi.Accessible"_s, u"Name"_s}))
                    .value<QDBusVariant>()
                    .variant()
                    .toString();
    seen.states =
        qdbus_cast<QList<uint>>(first(Call(bus, node, u"org.a11y.atspi.Accessible"_s, u"GetState"_s)));
    seen.children = Children(bus, node);
    return seen;
}

} // namespace

class tst_AtSpi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void theTreeAsAScreenReaderReadsIt();
    void theBatchTableAsAScreenReaderReadsIt();

private:
    // The program's application object on the bus, once its window named `frame` is up.
    Node applicationWith(const QString &frame);

    // Walks the tree below `node`: "parent role 'name' > child role 'name'" for each edge.
    void walk(const Node &node, const QString &label, int depth);

    QProcess m_session;
    QProcess m_launcher;
    QProcess m_xvfb;
    QProcess m_program;
    QProcess m_batchProgram;
    QString m_a11yAddress;
    QStringList m_edges;
    QStringList m_faults;
    QList<Seen> m_all;
};

void tst_AtSpi::initTestCase()
{
    BREVASTO_NEEDS(!QStandardPaths::findExecutable(u"dbus-daemon"_s).isEmpty(),
                   "dbus-daemon is not installed (Debian package dbus-daemon)");
    BREVASTO_NEEDS(QFileInfo::exists(Launcher),
                   "at-spi-bus-launcher is not installed (Debian package at-spi2-core)");
    BREVASTO_NEEDS(!QStandardPaths::findExecutable(u"Xvfb"_s).isEmpty(),
                   "Xvfb is not installed (Debian package xvfb)");

    // A session bus of the test's own, and the accessibility bus launched from it.
    const auto ends = [](QProcess &process) {
        process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    };
    ends(m_session);
    m_session.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
    QVERIFY(m_session.waitForStarted(CallMs));
    QByteArray said;
    QDeadlineTimer deadline(CallMs);
    while (!said.contains('\n') && !deadline.hasExpired() && m_session.state() == QProcess::Running) {
        m_session.waitForReadyRead(50);
        said += m_session.readAllStandardOutput();
    }
    const QString sessionAddress = QString::fromUtf8(said.trimmed());
    QVERIFY2(!sessionAddress.isEmpty(), "dbus-daemon gave no address");

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, sessionAddress);
    ends(m_launcher);
    m_launcher.setProcessEnvironment(environment);
    m_launcher.start(Launcher, {u"--launch-immediately"_s});
    QVERIFY(m_launcher.waitForStarted(CallMs));

    QDBusConnection session = QDBusConnection::connectToBus(sessionAddress, u"session"_s);
    QVERIFY(session.isConnected());
    // The launcher takes its name on the session bus once its own bus is up.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QDBusMessage reply =
                session.call(QDBusMessage::createMethodCall(u"org.a11y.Bus"_s, u"/org/a11y/bus"_s,
                                                            u"org.a11y.Bus"_s, u"GetAddress"_s),
                             QDBus::Block, CallMs);
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                m_a11yAddress = reply.arguments().constFirst().toString();
            return !m_a11yAddress.isEmpty();
        }(),
        VirtualDisplayWaitMs);

    QString display;
    QVERIFY(StartVirtualDisplay(m_xvfb, display));
    environment.insert(u"DISPLAY"_s, display);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    // As on a desktop where a screen reader runs.
    environment.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
    ends(m_program);
    m_program.setProcessEnvironment(environment);
    m_program.start(QStringLiteral(BREVASTO_PROGRAM), {});
    QVERIFY(m_program.waitForStarted(CallMs));
    // The batch window, as a file manager opens a CSV file with the program.
    ends(m_batchProgram);
    m_batchProgram.setProcessEnvironment(environment);
    m_batchProgram.start(QStringLiteral(BREVASTO_PROGRAM),
                         {QStringLiteral(BREVASTO_FIXTURES "/batch/every-verdict.csv")});
    QVERIFY(m_batchProgram.waitForStarted(CallMs));
}

void tst_AtSpi::cleanupTestCase()
{
    for (QProcess *process : {&m_program, &m_batchProgram, &m_launcher, &m_session, &m_xvfb}) {
        process->terminate();
        if (!process->waitForFinished(CallMs))
            process->kill();
    }
}

void tst_AtSpi::walk(const Node &node, const QString &label, int depth)
{
    if (depth > 20) {
        m_faults += label + u": deeper than 20"_s;
        return;
    }
    const QDBusConnection bus = QDBusConnection::connectToBus(m_a11yAddress, u"a11y"_s);
    for (const Node &childNode : Children(bus, node)) {
        const Seen child = Read(bus, childNode);
        m_all += child;
        const QString childLabel = child.role + u" '"_s + child.name + u'\'';
        m_edges += label + u" > "_s + childLabel;
        if (child.role == u"filler"_s)
            m_faults += childLabel + u": a filler"_s;
        if (!child.has(StateShowing) || !child.has(StateVisible))
            m_faults += childLabel + u": hidden"_s;
        walk(childNode, childLabel, depth + 1);
    }
}

Node tst_AtSpi::applicationWith(const QString &frame)
{
    const QDBusConnection bus = QDBusConnection::connectToBus(m_a11yAddress, u"a11y"_s);
    // The program registers with the desktop's registry once its window is up.
    Node application;
    QDeadlineTimer deadline(VirtualDisplayWaitMs);
    while (application.path.isEmpty() && !deadline.hasExpired()) {
        for (const Node &candidate :
             Children(bus, {u"org.a11y.atspi.Registry"_s, u"/org/a11y/atspi/accessible/root"_s})) {
            const Seen seen = Read(bus, candidate);
            if (seen.children.size() == 1 && Read(bus, seen.children.constFirst()).name == frame)
                application = candidate;
        }
        if (application.path.isEmpty())
            QTest::qWait(50);
    }
    return application;
}

void tst_AtSpi::theTreeAsAScreenReaderReadsIt()
{
    const QDBusConnection bus = QDBusConnection::connectToBus(m_a11yAddress, u"a11y"_s);
    QVERIFY(bus.isConnected());
    const Node application = applicationWith(u"Brevasto"_s);
    QVERIFY(!application.path.isEmpty());

    walk(application, u"application"_s, 0);
    const QString tree = m_edges.join(u'\n');
    QCOMPARE(m_faults, QStringList());
    // The window is a frame named by its title, and its controls lie straight in it.
    QVERIFY2(m_edges.value(0) == u"application > frame 'Brevasto'"_s, qPrintable(tree));
    QVERIFY2(m_edges.contains(u"frame 'Brevasto' > link 'Example affiliate link (banner)'"_s),
             qPrintable(tree));
    // The radio buttons lie in their group.
    for (const char *radio :
         {"Php Redirect Page  (Recommended)", "Standard Redirect Page", "Java Redirect Page"}) {
        const QString edge = u" > radio button '"_s + QLatin1String(radio) + u'\'';
        const auto found = std::find_if(m_edges.cbegin(), m_edges.cend(),
                                        [&edge](const QString &e) { return e.endsWith(edge); });
        QVERIFY2(found != m_edges.cend() && found->contains(u"'Type Of Page' > "_s), qPrintable(tree));
    }
    // Each link is named by what it opens, never as a field is.
    QStringList links, fields;
    for (const Seen &seen : std::as_const(m_all)) {
        if (seen.role == u"link"_s)
            links += seen.name;
        if (seen.role == u"text"_s || seen.role == u"entry"_s)
            fields += seen.name;
    }
    QCOMPARE(links, QStringList({u"Example affiliate link (banner)"_s, u"The maker's web site"_s,
                                 u"Example affiliate link"_s}));
    QCOMPARE(fields.size(), 3); // the web site, the link, the result area
    for (const QString &link : std::as_const(links))
        QVERIFY2(!fields.contains(link), qPrintable(link));
    // Nothing that only places controls and no scroll bar: the controls, as seen.
    QCOMPARE(m_all.size(), 17);
}

void tst_AtSpi::theBatchTableAsAScreenReaderReadsIt()
{
    const QDBusConnection bus = QDBusConnection::connectToBus(m_a11yAddress, u"a11y"_s);
    const Node application = applicationWith(u"every-verdict.csv - Brevasto"_s);
    QVERIFY(!application.path.isEmpty());

    // The table and the counts, found as a screen reader walks the window; a table's
    // cells are read through its table interface, as screen readers read them.
    Node table;
    QStringList labels;
    QList<Node> pending{application};
    for (int seen = 0; !pending.isEmpty() && seen < 500; ++seen) {
        const Node node = pending.takeFirst();
        const Seen read = Read(bus, node);
        if (read.role == u"table"_s) {
            table = node;
            continue;
        }
        if (read.role == u"label"_s)
            labels += read.name;
        pending += read.children;
    }
    QVERIFY(!table.path.isEmpty());
    QCOMPARE(Read(bus, table).name, u"Rows"_s);
    const auto property = [&](const QString &name) {
        const QDBusMessage reply = Call(bus, table, u"org.freedesktop.DBus.Properties"_s, u"Get"_s,
                                        {u"org.a11y.atspi.Table"_s, name});
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    };
    // Every row of the file is there once it is read.
    QTRY_COMPARE_WITH_TIMEOUT(property(u"NRows"_s).toInt(), 24, VirtualDisplayWaitMs);
    QCOMPARE(property(u"NColumns"_s).toInt(), 6);
    const auto cell = [&](int row, int column) {
        const QDBusMessage reply =
            Call(bus, table, u"org.a11y.atspi.Table"_s, u"GetAccessibleAt"_s, {row, column});
        const Node node = NodeOf(reply.arguments().value(0).value<QDBusArgument>());
        return Read(bus, node).name;
    };
    const auto header = [&](int column) {
        const QDBusMessage reply =
            Call(bus, table, u"org.a11y.atspi.Table"_s, u"GetColumnDescription"_s, {column});
        return reply.arguments().value(0).toString();
    };
    QCOMPARE(header(1), u"Name"_s);
    QCOMPARE(header(5), u"Verdict"_s);
    QCOMPARE(cell(0, 0), u"2"_s);
    QCOMPARE(cell(0, 1), u"shoes"_s);
    QCOMPARE(cell(0, 2), u"https://shop.example/shoes?tag=aff-21"_s);
    QCOMPARE(cell(0, 3), u"301"_s);
    QCOMPARE(cell(0, 5), u"\u2714 ready"_s);
    // The verdict is said in words, not told by its colour alone.
    QCOMPARE(cell(3, 5), u"\u2716 refused: the same name as line 2"_s);
    QCOMPARE(cell(2, 5).left(10), u"\u26A0 warning:"_s);
    QVERIFY2(labels.contains(u"\u2716 Refused: 15"_s), qPrintable(labels.join(u'|')));
    QVERIFY2(labels.contains(u"Rows: 24"_s), qPrintable(labels.join(u'|')));
}

BREVASTO_GUILESS_TEST_MAIN(tst_AtSpi)
#include "tst_atspi.moc"
