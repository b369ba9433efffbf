/*
 * Shows a CSV file of links in a BatchTable model and lets the user choose a page or rules kind,
 * options, tags, an output folder and a site, then write or compare the whole file. Every change
 * of choice reaches recheck(), which finds problems in the typed fields, enables only the options
 * the chosen kind takes, and has the table check each row against choices(). The table's
 * progressed, checked and arranged signals all lead to showCounts(), which refreshes the counts,
 * state, problem line and the Write and Compare buttons. Write and Compare build a BatchRun from
 * the same choices(); a timer polls its progress, and its finished signal opens a summary dialog.
 */
#include "BatchWindow.h"

#include "Fonts.h"
#include "Shell.h"
#include "SiteChains.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QVBoxLayout>

using namespace brevasto;

namespace {

// Remembered per file: the folder its pages or rules last went to.
QString FolderKey(const QString &path)
{
    // The UTF-8 absolute path in hex makes a flat key of 0-9 and a-f, so slashes in the path do
    // not become settings groups; for example "/a" gives "2f61".
    return QStringLiteral("batch/folders/")
           + QString::fromLatin1(QFileInfo(path).absoluteFilePath().toUtf8().toHex());
}

QSettings Remembered()
{
    // An INI file in the user's scope, with "brevasto" as both organisation and application.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("brevasto"),
                     QStringLiteral("brevasto"));
}

// Kept in the order of statusCombo's items: choices() indexes this array by the combo's index, and
// 0 stands for the "default" item.
const int StatusCodes[] = {0, 301, 302, 303, 307, 308};

} // namespace

BatchWindow::BatchWindow(const QString &path, QWidget *parent)
    : QWidget(parent)
    , m_path(path)
    , m_table(new BatchTable(path, this))
{
    setupUi(this);
    // Closing deletes the window, so open() hands out a pointer that nothing else owns.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("%1 - Brevasto").arg(QFileInfo(path).fileName()));
    ApplyClassicStyle(this);
    fileLabel->setText(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    fileLabel->setAccessibleName(QStringLiteral("File"));

    // Page kinds first, rules kinds after: choices() relies on this order, so with three page
    // kinds, index 4 is RulesKinds[1].
    for (const PageKind &kind : PageKinds)
        typeCombo->addItem(QStringLiteral("%1 pages").arg(QLatin1String(kind.name)));
    for (const RulesKind &kind : RulesKinds)
        typeCombo->addItem(
            QStringLiteral("%1 rules (%2)")
                .arg(QString::fromLatin1(kind.name.data(), qsizetype(kind.name.size())),
                     QString::fromLatin1(kind.fileName.data(), qsizetype(kind.fileName.size()))));
    for (const int code : StatusCodes)
        statusCombo->addItem(code == 0 ? QStringLiteral("default") : QString::number(code));
    showCombo->addItems({QStringLiteral("All rows"), QStringLiteral("Refused and warnings"),
                         QStringLiteral("Refused"), QStringLiteral("Warnings"), QStringLiteral("Ready")});

    // A remembered folder wins; otherwise a folder beside the CSV, named after it, so
    // /data/links.csv gives /data/links.
    const QString remembered = Remembered().value(FolderKey(path)).toString();
    const QFileInfo file(path);
    folderEdit->setText(QDir::toNativeSeparators(
        !remembered.isEmpty() ? remembered : file.absoluteDir().filePath(file.completeBaseName())));

    table->setModel(m_table);
    // Tab leaves the table for the buttons, as it leaves every other control; the arrows
    // go from cell to cell.
    table->setTabKeyNavigation(false);
    // Column -1 leaves no column marked as sorted.
    table->sortByColumn(-1, Qt::AscendingOrder);
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table->verticalHeader()->hide();
    // Rows of one line each, so that a million of them scroll at once.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Column widths are counted in digits, so with a 7-pixel '0' the link column is 224 pixels
    // wide.
    const int digit = fontMetrics().horizontalAdvance(u'0');
    table->setColumnWidth(BatchTable::LineColumn, digit * 8);
    table->setColumnWidth(BatchTable::NameColumn, digit * 14);
    table->setColumnWidth(BatchTable::LinkColumn, digit * 32);
    table->setColumnWidth(BatchTable::StatusColumn, digit * 7);
    table->setColumnWidth(BatchTable::OptionsColumn, digit * 14);

    // The designed size, within the screen at any scale.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // Capped at nine tenths of the available area, so on 1366 by 728 the window is at most
        // 1229 by 655.
        resize(std::min(width(), available.width() * 9 / 10),
               std::min(height(), available.height() * 9 / 10));
    }
    progressBar->hide();
    cancelButton->setEnabled(false);
    problemLabel->hide();
    problemLabel->setAccessibleName(QStringLiteral("Problem"));

    // Each textEdited restarts this single-shot timer, so recheck() runs once, 300 ms after the
    // last keystroke.
    m_typing.setSingleShot(true);
    m_typing.setInterval(300);
    connect(&m_typing, &QTimer::timeout, this, &BatchWindow::recheck);
    m_progress.setInterval(100);
    // Polled every 100 ms while a run goes on; permille() fills the 0 to 1000 range set below.
    connect(&m_progress, &QTimer::timeout, this, [this] {
        if (m_run)
            progressBar->setValue(m_run->permille());
    });
    progressBar->setRange(0, 1000);

    connect(m_table, &BatchTable::progressed, this, &BatchWindow::showCounts);
    connect(m_table, &BatchTable::checked, this, &BatchWindow::showCounts);
    connect(m_table, &BatchTable::arranged, this, &BatchWindow::showCounts);

    // Combos and check boxes recheck at once; text fields wait for the typing timer.
    const auto now = [this] { recheck(); };
    const auto typed = [this] { m_typing.start(); };
    connect(typeCombo, &QComboBox::currentIndexChanged, this, now);
    connect(statusCombo, &QComboBox::currentIndexChanged, this, now);
    for (QCheckBox *box : {cacheCheck, noindexCheck, forwardCheck, flattenCheck, replaceCheck, strictCheck})
        connect(box, &QCheckBox::toggled, this, now);
    for (QLineEdit *edit : {tagsEdit, folderEdit, siteEdit})
        connect(edit, &QLineEdit::textEdited, this, typed);
    // The index is cast straight to BatchTable::Show, so the five items must stay in that enum's
    // order.
    connect(showCombo, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_table->setShow(BatchTable::Show(index)); });
    m_filtering.setSingleShot(true);
    m_filtering.setInterval(250);
    connect(filterEdit, &QLineEdit::textChanged, &m_filtering, qOverload<>(&QTimer::start));
    connect(&m_filtering, &QTimer::timeout, this, [this] { m_table->setFilterText(filterEdit->text()); });
    connect(browseButton, &QPushButton::clicked, this, &BatchWindow::browse);
    connect(writeButton, &QPushButton::clicked, this, [this] { startRun(false); });
    connect(compareButton, &QPushButton::clicked, this, [this] { startRun(true); });
    // Disabled at once so that a second press does nothing; only runFinished() calls
    // setRunning(false) and brings the rest of the window back.
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        if (m_run)
            m_run->stop();
        cancelButton->setEnabled(false);
    });
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);

    updateOptions();
    recheck();
}

BatchWindow::~BatchWindow()
{
    // A run stops between two rows: every file it touched is old or new.
    delete m_run;
}

BatchWindow *BatchWindow::open(const QString &path)
{
    // Without a parent it is a top-level window, and it deletes itself when closed.
    auto *window = new BatchWindow(path);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

BatchSettings BatchWindow::choices() const
{
    BatchSettings choices;
    choices.csvPath = m_path;
    const int index = typeCombo->currentIndex();
    // An index of -1, from an empty combo, leaves both the type and the rules at their defaults.
    if (index >= 0 && index < int(PageKinds.size()))
        choices.type = PageKinds[std::size_t(index)].type;
    else if (index >= int(PageKinds.size()))
        choices.rules = &RulesKinds[std::size_t(index) - PageKinds.size()];
    // A disabled combo leaves status at its default; std::max keeps an index of -1 inside the
    // array.
    if (statusCombo->isEnabled())
        choices.options.status = StatusCodes[std::max(statusCombo->currentIndex(), 0)];
    // A disabled option counts as off even when it is still ticked.
    choices.options.cache = cacheCheck->isEnabled() && cacheCheck->isChecked();
    choices.options.noindex = noindexCheck->isEnabled() && noindexCheck->isChecked();
    choices.options.forward = forwardCheck->isEnabled() && forwardCheck->isChecked();
    // Read as the file's tags column reads its cells; what cannot be read, recheck() says.
    if (std::vector<Tag> tags; ReadTags(tagsEdit->text().trimmed().toUtf8(), tags).isEmpty())
        choices.options.tags = std::move(tags);
    // An empty folder stays empty; any other folder is made absolute against the current
    // directory.
    choices.outPath = QDir::fromNativeSeparators(folderEdit->text().trimmed());
    if (!choices.outPath.isEmpty())
        choices.outPath = QFileInfo(choices.outPath).absoluteFilePath();
    // Replace and strict count whether or not the kind takes options.
    choices.force = replaceCheck->isChecked();
    choices.strict = strictCheck->isChecked();
    if (const QString site = siteEdit->text().trimmed(); !site.isEmpty()) {
        // A site that is none is no site; recheck() says why.
        QString problem;
        if (const QUrl url = SiteChains::readSite(site.toUtf8(), problem); problem.isEmpty())
            choices.site = url;
    }
    // Enabled only while a site is typed; see updateOptions().
    choices.flatten = flattenCheck->isEnabled() && flattenCheck->isChecked();
    return choices;
}

void BatchWindow::updateOptions()
{
    // Only the type and rules of choices() are used here, and these do not depend on the enabled
    // states set below.
    const BatchSettings chosen = choices();
    const TakenOptions taken = OptionsTakenBy(chosen.type, chosen.rules);
    statusCombo->setEnabled(taken.status);
    cacheCheck->setEnabled(taken.cache);
    noindexCheck->setEnabled(taken.noindex);
    forwardCheck->setEnabled(taken.forward);
    flattenCheck->setEnabled(!siteEdit->text().trimmed().isEmpty());
}

void BatchWindow::recheck()
{
    updateOptions();
    // What the typed choices get wrong, which choices() leaves out.
    std::vector<Tag> tags;
    // Tags are read first, and the site only when the tags read cleanly, so m_problem holds one
    // problem at most.
    m_problem = ReadTags(tagsEdit->text().trimmed().toUtf8(), tags);
    if (const QString site = siteEdit->text().trimmed(); !site.isEmpty() && m_problem.isEmpty())
        SiteChains::readSite(site.toUtf8(), m_problem);
    // The table checks the same choices that startRun() will hand to the run.
    m_table->check(choices());
    showCounts();
}

void BatchWindow::showCounts()
{
    const QLocale locale;
    rowsLabel->setText(QStringLiteral("Rows: %1").arg(locale.toString(qlonglong(m_table->rows()))));
    readyLabel->setText(QStringLiteral("Ready: %1")
                            .arg(locale.toString(qlonglong(m_table->count(BatchTable::Verdict::Ready)))));
    warningsLabel->setText(
        QStringLiteral("\u26A0 Warnings: %1")
            .arg(locale.toString(qlonglong(m_table->count(BatchTable::Verdict::Warning)))));
    refusedLabel->setText(QStringLiteral("\u2716 Refused: %1")
                              .arg(locale.toString(qlonglong(m_table->count(BatchTable::Verdict::Refused)))));
    QString state;
    // The first of these that applies is shown: writing, then checking, then sorting, then how
    // many rows the filter leaves.
    if (running())
        state = QStringLiteral("Writing...");
    else if (m_table->checking())
        state = QStringLiteral("Checking...");
    else if (m_table->arranging())
        state = QStringLiteral("Sorting...");
    else if (m_table->rowCount() != m_table->rows())
        state = QStringLiteral("%1 shown").arg(locale.toString(m_table->rowCount()));
    if (m_table->changedOnDisk() && !running())
        state = state.isEmpty() ? QStringLiteral("The file changed on disk and was read again")
                                : state + QStringLiteral("; the file changed on disk and was read again");
    stateLabel->setText(state);
    // A problem with the choices comes before the table's own problem; the write problem is shown
    // only when both are empty.
    const QString problem = !m_problem.isEmpty() ? m_problem : m_table->problem();
    const QString shown = problem.isEmpty() ? m_table->writeProblem() : problem;
    problemLabel->setText(shown.isEmpty() ? QString() : QStringLiteral("\u2716 ") + shown);
    problemLabel->setVisible(!shown.isEmpty());
    // Compare needs only canRun. Write also needs no write problem and at least one row that is
    // not refused, so 10 rows that are all refused, or an empty file with 0 < 0, leave it
    // disabled.
    const bool canRun = !running() && !m_table->checking() && problem.isEmpty();
    writeButton->setEnabled(canRun && m_table->writeProblem().isEmpty()
                            && m_table->count(BatchTable::Verdict::Refused) < m_table->rows());
    compareButton->setEnabled(canRun);
}

void BatchWindow::browse()
{
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Folder to write to"),
                                                             QDir::fromNativeSeparators(folderEdit->text()));
    // A cancelled dialog returns an empty string and leaves the field as it was.
    if (folder.isEmpty())
        return;
    folderEdit->setText(QDir::toNativeSeparators(folder));
    // setText() does not emit textEdited, so the typing timer never starts and recheck() must be
    // called here.
    recheck();
}

void BatchWindow::setRunning(bool running)
{
    // The choices are locked while a run goes on. On stopping, showCounts() below sets Write and
    // Compare again from canRun, overriding the lines before it.
    choicesBox->setEnabled(!running);
    writeButton->setEnabled(!running);
    compareButton->setEnabled(!running);
    cancelButton->setEnabled(running);
    progressBar->setVisible(running);
    if (running) {
        progressBar->setValue(0);
        m_progress.start();
    } else {
        m_progress.stop();
    }
    showCounts();
}

void BatchWindow::startRun(bool compare)
{
    // One run at a time; the buttons are disabled too, but this also covers calls made while they
    // still show enabled.
    if (running())
        return;
    BatchSettings settings = choices();
    settings.diff = compare;
    // The folder is remembered only for a write, and before the run begins, so it is kept even
    // when the run fails.
    if (!compare)
        Remembered().setValue(FolderKey(m_path), QDir::toNativeSeparators(settings.outPath));
    // Deletes the run before, which has finished by now.
    delete m_run;
    m_run = new BatchRun(settings, this);
    connect(m_run, &BatchRun::finished, this,
            [this, compare](const BatchRun::Outcome &outcome) { runFinished(outcome, compare); });
    m_run->start(BatchTable::ReplaceHint);
    // After start(), so running() is already true when showCounts() enables the buttons.
    setRunning(true);
}

void BatchWindow::runFinished(const BatchRun::Outcome &outcome, bool compare)
{
    // Read before the choices are unlocked; choicesBox has been disabled since the run began, so
    // this is the folder the run used.
    const QString folder = choices().outPath;
    setRunning(false);
    // What stands in the folder now changed what a row would come to.
    if (!compare)
        recheck();

    // m_summary is a QPointer, so a summary already closed and deleted makes this a delete of
    // null.
    delete m_summary;
    auto *dialog = new QDialog(this);
    m_summary = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(compare ? QStringLiteral("compareSummary") : QStringLiteral("writeSummary"));
    dialog->setWindowTitle(compare ? QStringLiteral("Compare") : QStringLiteral("Written"));
    auto *layout = new QVBoxLayout(dialog);
    auto *headline = new QLabel(dialog);
    headline->setObjectName(QStringLiteral("headline"));
    headline->setWordWrap(true);
    headline->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // What was written, or the counts of a comparison, or why the run ended; the changes
    // and what was said of rows go below it.
    const BatchOutcome &ended = outcome.outcome;
    // "stopped; " is added only when the run was stopped without a failure; a failure's headline
    // stands alone.
    headline->setText(ended.stopped && ended.failure.isEmpty()
                          ? QStringLiteral("stopped; ") + ended.headline()
                          : ended.headline());
    headline->setAccessibleName(QStringLiteral("Summary"));
    layout->addWidget(headline);
    QStringList lines = outcome.changes + outcome.messages;
    // The changes come first, then the messages, then a count of any messages left out.
    if (outcome.moreMessages > 0)
        lines += QStringLiteral("... and %1 more").arg(outcome.moreMessages);
    if (!lines.isEmpty()) {
        auto *text = new QPlainTextEdit(dialog);
        text->setObjectName(QStringLiteral("messages"));
        text->setAccessibleName(compare ? QStringLiteral("Changes") : QStringLiteral("Messages"));
        text->setReadOnly(true);
        text->setLineWrapMode(QPlainTextEdit::NoWrap);
        text->setPlainText(lines.join(u'\n'));
        layout->addWidget(text);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    // Offered only when the folder exists now; a compare into a folder not yet made gets no
    // button.
    if (QFileInfo(folder).isDir()) {
        QPushButton *open = buttons->addButton(QStringLiteral("&Open folder"), QDialogButtonBox::ActionRole);
        open->setObjectName(QStringLiteral("openFolder"));
        connect(open, &QPushButton::clicked, dialog, [folder] { OpenInFileManager(folder); });
    }
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // As wide as the window but at most 900 pixels; 400 pixels high with messages, otherwise just
    // the height it needs.
    dialog->resize(std::min(900, width()), lines.isEmpty() ? dialog->sizeHint().height() : 400);
    // open() is window-modal and returns at once, so the window can still close under the dialog,
    // which is its child.
    dialog->open();
}

void BatchWindow::closeEvent(QCloseEvent *event)
{
    if (m_run && m_run->running()) {
        // Stopped between two rows: nothing is left half-written.
        m_run->stop();
    }
    // The event stays accepted, so the window closes and deletes itself, and the destructor
    // deletes the run.
    QWidget::closeEvent(event);
}
