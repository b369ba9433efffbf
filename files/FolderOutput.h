/*
 * Puts a batch's output on disk: pages go through one PageFiles, each renamed into place and made
 * durable together by syncPages, and the rules file streams into a StreamedFile, so openRules must
 * come before writeRules and commitRules.
 */
#pragma once

#include "BatchJob.h"
#include "PageFiles.h"

#include <memory>

namespace brevasto {

// A batch's pages and rules file on disk, each whole or not there.
class FolderOutput : public BatchOutput
{
public:
    bool writePage(const QByteArray &path, const QByteArray &bytes, std::optional<unsigned> replacedMode,
                   QString &error) override
    {
        return m_pages.write(path, bytes, replacedMode, error);
    }
    bool syncPages(const QString &folder, QString &error) override { return m_pages.sync(folder, error); }
    bool openRules(const QString &path, QString &error) override
    {
        // Replacing an earlier StreamedFile destroys it, and its destructor removes an uncommitted
        // file.
        m_rules = std::make_unique<StreamedFile>();
        return m_rules->open(path, error);
    }
    void writeRules(std::string_view bytes) override
    {
        m_rules->write(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    }
    bool commitRules(QString &error) override { return m_rules->commit(error); }
    void discardRules() override { m_rules.reset(); }

private:
    PageFiles m_pages;
    std::unique_ptr<StreamedFile> m_rules;
};

} // namespace brevasto
