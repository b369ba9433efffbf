#include "Unit1.h"

#include "BatchFiles.h"
#include "FileDialog.h"
#include "Fonts.h"
#include "Keyboard.h"
#include "MessageBox.h"
#include "Page.h"
#include "PageFiles.h"
#include "Picture.h"
#include "Shell.h"
#include "SystemColours.h"
#include "WebAddresses.h"
#include "WindowFrame.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>

using namespace Qt::StringLiterals;

TForm1 *Form1 = nullptr;

namespace {

QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

TForm1::TForm1(TForm1 *&reference)
    : m_reference(reference)
{
    reference = this;
    // The description's banner, decoded while the fonts are found and the controls built.
    brevasto::PictureKinds::Prefetch(QStringLiteral(":/resources/banner.jpg"));
    // Plain sans-serif families of about the designed width first, narrower ones after,
    // so that every caption keeps its room.
    const QStringList standIns{QStringLiteral("Microsoft Sans Serif"),
                               QStringLiteral("Liberation Sans"),
                               QStringLiteral("Arimo"),
                               QStringLiteral("Arial"),
                               QStringLiteral("DejaVu Sans"),
                               QStringLiteral("Liberation Sans Narrow"),
                               QStringLiteral("DejaVu Sans Condensed")};
    const QString designedFamily = QStringLiteral("MS Sans Serif");
    brevasto::StandInForMissingFont(designedFamily, standIns);
    setupUi(this);
    // The controls stand at fixed places, which Qt does not mirror: on a right-to-left
    // desktop only their insides would, leaving radio circles staggered and captions
    // away from their fields. So the window stays wholly left to right, as its links do;
    // texts still take their own direction, and the boxes and dialogs follow the desktop.
    setLayoutDirection(Qt::LeftToRight);

    brevasto::ApplyClassicStyle(this);
    BitBtn1->setIcon(QIcon(QStringLiteral(":/resources/help.png")));
    BitBtn1->setIconSize(QSize(18, 18));
    brevasto::SubstituteMissingFont(this, designedFamily, standIns);
    // After the pictures are set: a picture that would not stand out is recoloured too.
    brevasto::SystemColours::Install(this);
    // A description's position is not applied to a top-level window; its place and size
    // are kept for the whole window, frame included.
    brevasto::DesignedGeometry::Install(this, QRect(253, 147, 610, 485), QSize(601, 449));

    // The initial texts are in place before the link field reports changes, so building
    // the window generates nothing.
    Edit1->setText(FromUtf8(brevasto::web::MakerSite));
    Edit2->setText(FromUtf8(brevasto::web::ExampleAffiliateLink));
    Edit1->home(false);
    Edit2->home(false);

    // Said by screen readers, so that a link is known by where it leads before it is
    // pressed; the addresses live in one place only.
    const auto opens = [](const char *what, std::string_view address) {
        return QStringLiteral("Opens %1, %2, in your browser").arg(QLatin1String(what), FromUtf8(address));
    };
    Label1->setAccessibleDescription(opens("the maker's web site", brevasto::web::MakerSite));
    Label2->setAccessibleDescription(
        opens("the example affiliate link", brevasto::web::ExampleAffiliateLink));
    Image1->setAccessibleDescription(Label2->accessibleDescription());
    BitBtn1->setAccessibleDescription(opens("the help page", brevasto::web::HelpPage));

    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(BitBtn1); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(BitBtn2); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(BitBtn3); });
    connect(Edit2, &brevasto::LinkEdit::textChanged, this, [this] { Edit2Change(Edit2); });
    connect(Label2, &brevasto::Label::clicked, this, [this] { Label2Click(Label2); });
    connect(Image1, &brevasto::Image::clicked, this, [this] { Label2Click(Image1); });
    connect(Label1, &brevasto::Label::clicked, this, [this] { Label1Click(Label1); });
    // Choosing a page type rebuilds the result at once, so it always shows the chosen type.
    for (QRadioButton *type : {RadioButton1, RadioButton2, RadioButton3})
        connect(type, &QRadioButton::toggled, this, [this, type](bool checked) {
            if (checked)
                Edit2Change(type);
        });

    brevasto::WindowKeyboard::Install(this);
    BitBtn1->setFocus();
    // A spreadsheet of links dropped anywhere on the window opens in a batch window of
    // its own; text dropped on the link field still goes into the link.
    brevasto::AcceptBatchFileDrops(this);

    FormCreate(this);
}

TForm1::~TForm1()
{
    if (m_reference == this)
        m_reference = nullptr;
}

void TForm1::FormCreate(QObject *)
{
    // This window, whichever reference it was built for.
    setWindowTitle(QStringLiteral("Brevasto"));
}

void TForm1::BitBtn1Click(QObject *)
{
    brevasto::OpenInBrowser(FromUtf8(brevasto::web::HelpPage));
}

void TForm1::Label1Click(QObject *)
{
    brevasto::OpenInBrowser(FromUtf8(brevasto::web::MakerSite));
}

void TForm1::Label2Click(QObject *)
{
    brevasto::OpenInBrowser(FromUtf8(brevasto::web::ExampleAffiliateLink));
}

void TForm1::BitBtn2Click(QObject *)
{
    const QString clip = QGuiApplication::clipboard()->text();
    if (clip.isEmpty())
        return;
    // As one edit of the field, so Undo brings the previous link back.
    Edit2->selectAll();
    Edit2->insert(clip);
}

void TForm1::BitBtn3Click(QObject *)
{
    const QString caption = windowTitle();
    const QString page = Memo1->lines().text();
    if (page.isEmpty()) {
        brevasto::ShowMessageBox(
            {this, caption, QStringLiteral("There is no page to save yet: paste an affiliate link first."),
             QMessageBox::Information, QMessageBox::Ok});
        return;
    }

    const brevasto::PageKind &kind = brevasto::KindOf(CheckedPageType().value_or(brevasto::PageType::Php));
    if (m_saveFolder.isEmpty())
        m_saveFolder = QDir::homePath();
    const QString path =
        brevasto::AskSaveFileName(this, {QStringLiteral("Save Redirect Page"),
                                         QDir(m_saveFolder).filePath(u"go"_s + QLatin1String(kind.extension)),
                                         QLatin1String(kind.fileFilter) + u";;All files (*)"_s});
    if (path.isEmpty())
        return;
    const QString shown = QDir::toNativeSeparators(path);
    if (QFileInfo::exists(path)
        && brevasto::ShowMessageBox(
               {this, caption, QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(shown),
                QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No})
               != QMessageBox::Yes)
        return;
    m_saveFolder = QFileInfo(path).absolutePath();

    // Written beside the old file and then put in its place, so a failure leaves any
    // earlier file whole. A name that is a symbolic link saves into the file it names, as
    // editors do.
    const QFileInfo chosen(path);
    QString target = path;
    if (chosen.isSymLink())
        target = chosen.exists() ? chosen.canonicalFilePath() : chosen.symLinkTarget();
    QString reason;
    if (!brevasto::PageFiles().writeDurably(target, page.toUtf8(), reason)) {
        brevasto::ShowMessageBox({this, caption, QStringLiteral("Could not save %1:\n%2.").arg(shown, reason),
                                  QMessageBox::Warning, QMessageBox::Ok});
    }
}

void TForm1::Edit2Change(QObject *)
{
    const auto type = CheckedPageType();
    if (!type)
        return;

    const QByteArray link = Edit2->text().toUtf8();
    const std::vector<std::string> page =
        brevasto::MakePage(*type, std::string_view(link.constData(), static_cast<std::size_t>(link.size())));

    brevasto::MemoLines result = Memo1->lines();
    result.clear();
    for (const std::string &line : page)
        result.append(FromUtf8(line));

    // The page stands as made; the field says why it will not send visitors on.
    QString problem = FromUtf8(
        brevasto::LinkProblem(std::string_view(link.constData(), static_cast<std::size_t>(link.size()))));
    if (!problem.isEmpty())
        problem = problem.front().toUpper() + problem.mid(1) + u'.';
    Edit2->setProblem(problem);
}

std::optional<brevasto::PageType> TForm1::CheckedPageType() const
{
    if (RadioButton1->isChecked())
        return brevasto::PageType::Php;
    if (RadioButton2->isChecked())
        return brevasto::PageType::Standard;
    if (RadioButton3->isChecked())
        return brevasto::PageType::Java;
    return std::nullopt;
}
