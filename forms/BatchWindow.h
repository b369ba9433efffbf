#pragma once

#include "BatchRun.h"
#include "BatchTable.h"
#include "ui_BatchWindow.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <QDialog>

// A CSV file of links in a table, each row checked as the command line's --batch would
// write it, with the same choices; written or compared from here.
class BatchWindow : public QWidget, public Ui::BatchWindow
{
    Q_OBJECT

public:
    explicit BatchWindow(const QString &path, QWidget *parent = nullptr);
    ~BatchWindow() override;

    brevasto::BatchTable *rows() const { return m_table; }
    // What the choices ask for, as the table checks them.
    brevasto::BatchSettings choices() const;
    // The last summary of a write or a compare, while it is open.
    QDialog *summary() const { return m_summary; }
    bool running() const { return m_run && m_run->running(); }
    // Nothing typed waits to be checked, and nothing is being read, sorted or written.
    bool settled() const
    {
        return !m_typing.isActive() && !m_filtering.isActive() && !m_table->checking()
               && !m_table->arranging() && !running();
    }

    // Opens a window for the file, shown.
    static BatchWindow *open(const QString &path);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void recheck();
    void showCounts();
    void updateOptions();
    void browse();
    void startRun(bool compare);
    void runFinished(const brevasto::BatchRun::Outcome &outcome, bool compare);
    void setRunning(bool running);

    QString m_path;
    brevasto::BatchTable *m_table;
    QTimer m_typing;    // choices typed in are checked when the typing pauses
    QTimer m_filtering; // and so is the filter: each keystroke would read the file again
    QTimer m_progress;  // a run's progress, read a few times a second
    brevasto::BatchRun *m_run = nullptr;
    QPointer<QDialog> m_summary;
    QString m_problem; // what the choices themselves get wrong
};
