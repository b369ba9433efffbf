#include "LineBuffer.h"
#include "Page.h"
#include "Rules.h"
#include "Templates.h"

#include <QtTest>

#include <algorithm>

using namespace Qt::StringLiterals;

using namespace brevasto;

namespace {

std::string_view View(const QByteArray &bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

QByteArray Bytes(std::string_view text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QList<QByteArray> Lines(std::span<const std::string_view> lines)
{
    QList<QByteArray> list;
    for (auto line : lines)
        list += Bytes(line);
    return list;
}

QList<QByteArray> Lines(const std::vector<std::string> &lines)
{
    QList<QByteArray> list;
    for (const auto &line : lines)
        list += Bytes(line);
    return list;
}

int Occurrences(std::string_view line, std::string_view pattern)
{
    int n = 0;
    for (auto at = line.find(pattern); at != std::string_view::npos; at = line.find(pattern, at + 1))
        ++n;
    return n;
}

void ClearBuffer()
{
    for (int slot = LineBufferSlots::FirstSlot; slot <= LineBufferSlots::LastSlot; ++slot)
        LineBuffer[slot].clear();
}

int FirstNonEmptySlot(int from)
{
    for (int slot = from; slot <= LineBufferSlots::LastSlot; ++slot)
        if (!LineBuffer[slot].empty())
            return slot;
    return 0;
}

const QByteArray LongTail(8192, 'a');

} // namespace

class tst_Engine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void templates_data();
    void templates();

    void lineBufferSlots();

    void replaceInBuffer_data();
    void replaceInBuffer();
    void replaceInBufferKeepsSlotsWithoutPattern();

    void trimLink_data();
    void trimLink();
    void cleanLink_data();
    void cleanLink();
    void phpLink_data();
    void phpLink();

    void asciiLink_data();
    void asciiLink();
    void unscriptable_data();
    void unscriptable();
    void linkProblem_data();
    void linkProblem();
    void pageKinds_data();
    void pageKinds();
    void pageOptions_data();
    void pageOptions();
    void taggedLink_data();
    void taggedLink();
    void forwardPages();
    void ruleProblem_data();
    void ruleNameProblem_data();
    void ruleNameProblem();
    void ruleProblem();
    void optionsProblem_data();
    void optionsProblem();
    void htmlAttribute_data();
    void htmlAttribute();
    void jsSingleQuoted_data();
    void jsSingleQuoted();
    void refreshLink_data();
    void refreshLink();
    void htmlPages_data();
    void htmlPages();
    void htmlPagesAreSafeAndAscii_data();
    void htmlPagesAreSafeAndAscii();
    void phpPage_data();
    void phpPage();
    void phpPageLeavesOtherSlotsEmpty();
    void phpPageIsTheSameTwice();
};

void tst_Engine::initTestCase()
{
    // Before anything wrote to it, every slot is empty.
    QCOMPARE(FirstNonEmptySlot(1), 0);
}

void tst_Engine::cleanup()
{
    ClearBuffer();
}

void tst_Engine::templates_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<QByteArray>>("expected");
    QTest::addColumn<QList<int>>("placeholders");

    QTest::newRow("php") << int(PageType::Php)
                         << QList<QByteArray>{R"(<?php $URL="0url0";)"_ba, R"(header ("Location: $URL");)"_ba,
                                              "exit();"_ba, "?>"_ba}
                         << QList<int>{1, 0, 0, 0};
    QTest::newRow("standart") << int(PageType::Standard)
                              << QList<QByteArray>{"<HTML><HEAD><TITLE>your-web-site</TITLE>"_ba,
                                                   R"(<META HTTP-EQUIV="refresh" CONTENT="0; URL=0url0">)"_ba,
                                                   "</HEAD><BODY></BODY></HTML>"_ba}
                              << QList<int>{0, 1, 0};
    QTest::newRow("java")
        << int(PageType::Java)
        << QList<
               QByteArray>{"<HTML><HEAD><TITLE>www.brevasto.example</TITLE></HEAD>"_ba,
                           "<BODY onLoad=\"document.location.replace('0url0')\">"_ba,
                           "<noscript>"_ba,
                           "<CENTER><BR><BR><BR><BR><BR><BR><BR><BR><BR>"_ba,
                           "Your browser does not support Javascript - please <a href=\"0url0\">click here</a> to load the web page"_ba,
                           "</CENTER>"_ba,
                           "</noscript>"_ba,
                           "</BODY></HTML>"_ba}
        << QList<int>{0, 1, 0, 0, 1, 0, 0, 0};
}

void tst_Engine::templates()
{
    QFETCH(int, type);
    QFETCH(QList<QByteArray>, expected);
    QFETCH(QList<int>, placeholders);

    const auto lines = TemplateLines(PageType(type));
    QCOMPARE(Lines(lines), expected);
    QList<int> counted;
    for (auto line : lines) {
        counted += Occurrences(line, Placeholder);
        QVERIFY(line.find_first_of("\r\n") == std::string_view::npos);
    }
    QCOMPARE(counted, placeholders);
}

void tst_Engine::lineBufferSlots()
{
    LineBuffer[1] = "first";
    LineBuffer[15000] = "last";
    QCOMPARE(Bytes(LineBuffer[1]), "first");
    QCOMPARE(Bytes(LineBuffer[15000]), "last");
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, LineBuffer[0]);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, LineBuffer[15001]);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, LineBuffer[-1]);
}

void tst_Engine::replaceInBuffer_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<QByteArray>("replacement");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray php1 = R"(<?php $URL="0url0";)"_ba;
    QTest::newRow("php line, plain link") << php1 << "0url0"_ba
                                          << "http://a.example/x"_ba
                                          << R"(<?php $URL="http://a.example/x";)"_ba;
    QTest::newRow("empty replacement removes the placeholder") << php1 << "0url0"_ba
                                                               << ""_ba
                                                               << R"(<?php $URL="";)"_ba;
    QTest::newRow("empty slot stays empty") << ""_ba
                                            << "0url0"_ba
                                            << "link"_ba
                                            << ""_ba;
    QTest::newRow("empty pattern changes nothing") << php1 << ""_ba
                                                   << "link"_ba << php1;
    QTest::newRow("two occurrences, left first") << "0url0 and 0url0"_ba
                                                 << "0url0"_ba
                                                 << "L"_ba
                                                 << "L and L"_ba;
    QTest::newRow("two in a row, empty replacement") << "a0url00url0b"_ba
                                                     << "0url0"_ba
                                                     << ""_ba
                                                     << "a0url0b"_ba;
    QTest::newRow("replacement begins with pattern") << "0url0 0url0"_ba
                                                     << "0url0"_ba
                                                     << "0url0abc"_ba
                                                     << "0url0abc 0url0"_ba;
    QTest::newRow("other case is no occurrence") << "0URL0 0Url0"_ba
                                                 << "0url0"_ba
                                                 << "x"_ba
                                                 << "0URL0 0Url0"_ba;
    QTest::newRow("insertion forms the pattern with the text before") << "a0ur0url0"_ba
                                                                      << "0url0"_ba
                                                                      << "l0"_ba
                                                                      << "a0url0"_ba;
    // A replacement that holds the pattern after its first character would find itself
    // again on every pass; it is placed whole, once.
    QTest::newRow("pattern inside the replacement") << php1 << "0url0"_ba
                                                    << "x0url0"_ba
                                                    << R"(<?php $URL="x0url0";)"_ba;
    QTest::newRow("pattern in the middle of the replacement") << php1 << "0url0"_ba
                                                              << "http://a/0url0/b"_ba
                                                              << R"(<?php $URL="http://a/0url0/b";)"_ba;
    QTest::newRow("pattern twice in the replacement") << php1 << "0url0"_ba
                                                      << "0url00url0x"_ba
                                                      << R"(<?php $URL="0url00url0x";)"_ba;
    QTest::newRow("pattern at the end of the replacement") << php1 << "0url0"_ba
                                                           << "http://a/b0url0"_ba
                                                           << R"(<?php $URL="http://a/b0url0";)"_ba;
    QTest::newRow("replacement longer than a thousand bytes")
        << "0url0 0url0"_ba
        << "0url0"_ba << QByteArray(LongTail) << LongTail + ' ' + LongTail;
}

void tst_Engine::replaceInBuffer()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, pattern);
    QFETCH(QByteArray, replacement);
    QFETCH(QByteArray, expected);

    // First and last slot: every slot is visited, each on its own.
    LineBuffer[1] = View(line);
    LineBuffer[15000] = View(line);
    ReplaceInBuffer(View(pattern), View(replacement));
    QCOMPARE(Bytes(LineBuffer[1]), expected);
    QCOMPARE(Bytes(LineBuffer[15000]), expected);
    QCOMPARE(FirstNonEmptySlot(2), expected.isEmpty() ? 0 : 15000);
}

void tst_Engine::replaceInBufferKeepsSlotsWithoutPattern()
{
    const auto php = TemplateLines(PageType::Php);
    for (int slot = 1; slot <= 4; ++slot)
        LineBuffer[slot] = php[slot - 1];
    ReplaceInBuffer(Placeholder, "http://a.example/");
    const QByteArray firstLine = R"(<?php $URL="http://a.example/";)";
    QCOMPARE(Bytes(LineBuffer[1]), firstLine);
    for (int slot = 2; slot <= 4; ++slot)
        QCOMPARE(Bytes(LineBuffer[slot]), Bytes(php[slot - 1]));
    QCOMPARE(FirstNonEmptySlot(5), 0);
}

void tst_Engine::trimLink_data()
{
    QTest::addColumn<QByteArray>("link");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("blanks and tabs only") << " \t \t  "_ba
                                          << ""_ba;
    QTest::newRow("every code up to 32 at the ends") << "\x00\x01\t\r\n\x1f abc \x00\x1f\r\n"_ba
                                                     << "abc"_ba;
    QTest::newRow("blanks inside stay") << "  a b  c  "_ba
                                        << "a b  c"_ba;
    QTest::newRow("no-break space stays") << "\xC2\xA0http://a/\xC2\xA0"_ba
                                          << "\xC2\xA0http://a/\xC2\xA0"_ba;
    QTest::newRow("delete character stays") << "\x7f"
                                               "abc\x7f"_ba
                                            << "\x7f"
                                               "abc\x7f"_ba;
    QTest::newRow("non-ASCII stays") << " \xE6\x97\xA5 "_ba
                                     << "\xE6\x97\xA5"_ba;
}

void tst_Engine::trimLink()
{
    QFETCH(QByteArray, link);
    QFETCH(QByteArray, expected);
    QCOMPARE(Bytes(TrimLink(View(link))), expected);
}

void tst_Engine::cleanLink_data()
{
    QTest::addColumn<QByteArray>("link");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("plain") << "http://a.example/p?q=1#f"_ba
                           << "http://a.example/p?q=1#f"_ba;
    QTest::newRow("tab and line breaks removed") << "http://a.\texample/a\r\nb\nc\rd"_ba
                                                 << "http://a.example/abcd"_ba;
    QTest::newRow("controls percent-encoded") << "a\x01"
                                                 "b\x1f"
                                                 "c\x7f"
                                                 "d\x00"
                                                 "e"_ba
                                              << "a%01b%1Fc%7Fd%00e"_ba;
    QTest::newRow("escape character encoded") << "a\x1b[0m"_ba
                                              << "a%1B[0m"_ba;
    QTest::newRow("line and paragraph separators encoded") << "a\xE2\x80\xA8"
                                                              "b\xE2\x80\xA9"
                                                              "c\xE2\x80\xA7"_ba
                                                           << "a%E2%80%A8b%E2%80%A9c\xE2\x80\xA7"_ba;
    QTest::newRow("percent and non-ASCII stay") << "a%41\xC3\xA9\xC2\xA0"_ba
                                                << "a%41\xC3\xA9\xC2\xA0"_ba;
}

void tst_Engine::cleanLink()
{
    QFETCH(QByteArray, link);
    QFETCH(QByteArray, expected);
    QCOMPARE(Bytes(CleanLink(View(link))), expected);
}

void tst_Engine::phpLink_data()
{
    QTest::addColumn<QByteArray>("link");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("plain") << "http://a.example/x"_ba
                           << "http://a.example/x"_ba;
    QTest::newRow("double quote") << R"(a"b)"_ba
                                  << R"(a\"b)"_ba;
    QTest::newRow("dollar") << "a$b"_ba
                            << R"(a\$b)"_ba;
    QTest::newRow("braces") << "{$x}"_ba
                            << R"({\$x})"_ba;
    QTest::newRow("backslash") << R"(a\nb\)"_ba
                               << R"(a\\nb\\)"_ba;
    QTest::newRow("apostrophe stays") << "it's"_ba
                                      << "it's"_ba;
    QTest::newRow("trimmed and cleaned first") << " \t\"a\tb$\x01z "_ba
                                               << R"(\"ab\$%01z)"_ba;
}

void tst_Engine::phpLink()
{
    QFETCH(QByteArray, link);
    QFETCH(QByteArray, expected);
    QCOMPARE(Bytes(PhpLink(View(link))), expected);
}

void tst_Engine::asciiLink_data()
{
    QTest::addColumn<QByteArray>("link");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("ASCII as it is") << "http://a.example/p?q=%41&r=~'\"<>"_ba
                                    << "http://a.example/p?q=%41&r=~'\"<>"_ba;
    QTest::newRow("two-byte character") << "http://a/\xC3\xBC"_ba
                                        << "http://a/%C3%BC"_ba;
    QTest::newRow("in the host") << "http://b\xC3\xBC"
                                    "cher.example/"_ba
                                 << "http://b%C3%BCcher.example/"_ba;
    QTest::newRow("emoji") << "/?e=\xF0\x9F\x98\x80"_ba
                           << "/?e=%F0%9F%98%80"_ba;
    QTest::newRow("no part of UTF-8") << "/\xFF\x80x"_ba
                                      << "/%FF%80x"_ba;
    QTest::newRow("empty") << ""_ba
                           << ""_ba;
}

void tst_Engine::asciiLink()
{
    QFETCH(QByteArray, link);
    QFETCH(QByteArray, expected);
    QCOMPARE(Bytes(AsciiLink(View(link))), expected);
}

void tst_Engine::linkProblem_data()
{
    QTest::addColumn<QByteArray>("link");
    QTest::addColumn<QByteArray>("problem"); // the start of the phrase; empty when it works

    QTest::newRow("https") << "https://shop.example/item?id=42&tag=me-21"_ba
                           << ""_ba;
    QTest::newRow("http, upper case") << "HTTP://SHOP.EXAMPLE/"_ba
                                      << ""_ba;
    QTest::newRow("blanks around") << " \thttp://a.example/x \r\n"_ba
                                   << ""_ba;
    QTest::newRow("user and port") << "http://me:secret@a.example:8080/x"_ba
                                   << ""_ba;
    QTest::newRow("IPv6 host") << "http://[::1]:8080/"_ba
                               << ""_ba;
    // Against a page served with the same scheme, a browser opens these on the
    // publisher's own site (the URL standard's "special relative" state).
    QTest::newRow("no slashes after the scheme") << "http:a.example/x"_ba
                                                 << "the link has fewer than two slashes after http:"_ba;
    QTest::newRow("one slash after the scheme") << "http:/evil.example/x"_ba
                                                << "the link has fewer than two slashes after http:"_ba;
    QTest::newRow("a dot path after one slash") << "https:/../x"_ba
                                                << "the link has fewer than two slashes after https:"_ba;
    QTest::newRow("two backslashes, as browsers take them") << "https:\\\\a.example\\x"_ba
                                                            << ""_ba;
    QTest::newRow("a slash and a backslash") << "https:/\\a.example/x"_ba
                                             << ""_ba;
    QTest::newRow("non-ASCII host") << "http://b\xC3\xBC"
                                       "cher.example/"_ba
                                    << ""_ba;
    QTest::newRow("blank in the path") << "http://a.example/a b"_ba
                                       << ""_ba;
    QTest::newRow("empty") << ""_ba
                           << "the link is empty"_ba;
    QTest::newRow("blanks only") << " \t "_ba
                                 << "the link is empty"_ba;
    QTest::newRow("no scheme") << "www.example.com/x"_ba
                               << "the link has no scheme"_ba;
    QTest::newRow("relative path") << "/go/here"_ba
                                   << "the link has no scheme"_ba;
    // A page's link that takes the page's own scheme leads to the host after it.
    QTest::newRow("scheme-relative") << "//a.example/x"_ba
                                     << ""_ba;
    QTest::newRow("scheme-relative by backslashes") << "\\\\a.example\\x"_ba
                                                    << ""_ba;
    QTest::newRow("scheme-relative without a host") << "///?q"_ba
                                                    << "the link has no host after //"_ba;
    QTest::newRow("javascript") << "javascript:alert(1)"_ba
                                << "the link's scheme is javascript:"_ba;
    QTest::newRow("data") << "data:text/html,hi"_ba
                          << "the link's scheme is data:"_ba;
    QTest::newRow("file") << "file:///etc/passwd"_ba
                          << "the link's scheme is file:"_ba;
    QTest::newRow("ftp") << "FTP://a.example/"_ba
                         << "the link's scheme is ftp:"_ba;
    QTest::newRow("no host") << "http://?q=1"_ba
                             << "the link has no host"_ba;
    // Browsers skip every slash after the scheme: this is the host "x".
    QTest::newRow("three slashes") << "http:///x"_ba
                                   << ""_ba;
    QTest::newRow("scheme alone") << "https://"_ba
                                  << "the link has no host"_ba;
    QTest::newRow("port alone") << "http://:80/"_ba
                                << "the link has no host"_ba;
    QTest::newRow("blank in the host") << "http://a example.com/"_ba
                                       << "the link's host holds a blank"_ba;
    QTest::newRow("encoded blank in the host") << "http://a%20example.com/"_ba
                                               << "the link's host holds a blank"_ba;
    QTest::newRow("no-break space in the host") << "http://a\xC2\xA0"
                                                   "example.com/"_ba
                                                << "the link's host holds a blank"_ba;
    // What a browser's URL parser refuses, so that the link leads nowhere at all.
    QTest::newRow("the highest port") << "https://a.example:65535/"_ba
                                      << ""_ba;
    QTest::newRow("a port over 65535") << "https://a.example:99999/x"_ba
                                       << "the link's port is over 65535"_ba;
    QTest::newRow("a long port") << "https://a.example:0000000080/x"_ba
                                 << ""_ba;
    QTest::newRow("a port of letters") << "https://a.example:8o/x"_ba
                                       << "the link's port is not a number"_ba;
    QTest::newRow("an empty port") << "https://a.example:/x"_ba
                                   << ""_ba;
    QTest::newRow("an IPv6 host, a port over 65535") << "http://[::1]:70000/"_ba
                                                     << "the link's port is over 65535"_ba;
    QTest::newRow("an encoded letter in the host") << "https://%61.example/"_ba
                                                   << ""_ba;
    QTest::newRow("an encoded @ in the host") << "https://shop.example%40evil.example/"_ba
                                              << "the link's host holds \"@\""_ba;
    QTest::newRow("an encoded # in the host") << "https://evil.example%23.shop.example/"_ba
                                              << "the link's host holds \"#\""_ba;
    QTest::newRow("a percent sign in the host") << "https://a%zz.example/"_ba
                                                << "the link's host holds \"%\""_ba;
    QTest::newRow("an encoded control in the host") << "https://a%01.example/"_ba
                                                    << "the link's host holds a control character"_ba;
    QTest::newRow("a caret in the host") << "https://a^b.example/"_ba
                                         << "the link's host holds \"^\""_ba;
    QTest::newRow("an IPv6 address not closed") << "https://[::1/x"_ba
                                                << "the link's IPv6 address has no closing"_ba;
}

void tst_Engine::linkProblem()
{
    QFETCH(QByteArray, link);
    QFETCH(QByteArray, problem);

    const std::string found = brevasto::LinkProblem(std::string_view(link.constData(), link.size()));
    if (problem.isEmpty())
        QCOMPARE(QByteArray::fromStdString(found), QByteArray());
    else
        QVERIFY2(QByteArray::fromStdString(found).startsWith(problem), found.c_str());
}

void tst_Engine::pageKinds_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("extension");
    QTest::addColumn<int>("lines");

    QTest::newRow("php") << int(brevasto::PageType::Php) << "php"_ba
                         << ".php"_ba << 4;
    QTest::newRow("standard") << int(brevasto::PageType::Standard) << "standard"_ba
                              << ".html"_ba << 3;
    QTest::newRow("java") << int(brevasto::PageType::Java) << "java"_ba
                          << ".html"_ba << 8;
}

void tst_Engine::pageKinds()
{
    QFETCH(int, type);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, extension);
    QFETCH(int, lines);

    const brevasto::PageKind &kind = brevasto::KindOf(brevasto::PageType(type));
    QCOMPARE(int(kind.type), type);
    QCOMPARE(QByteArray(kind.name.data(), kind.name.size()), name);
    QCOMPARE(QByteArray(kind.extension.data(), kind.extension.size()), extension);
    QCOMPARE(brevasto::KindNamed(kind.name), &kind);
    QCOMPARE(int(brevasto::TemplateLines(kind.type).size()), lines);
    QCOMPARE(int(brevasto::MakePage(kind.type, "http://a/").size()), lines);
    QCOMPARE(brevasto::KindNamed("PHP"), nullptr); // names are exact
}

void tst_Engine::pageOptions_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("cache");
    QTest::addColumn<bool>("noindex");
    QTest::addColumn<QByteArray>("page");

    const auto php = int(brevasto::PageType::Php);
    const auto standard = int(brevasto::PageType::Standard);
    const auto java = int(brevasto::PageType::Java);
    const QByteArray start = "<?php $URL=\"http://a.example/x\";\r\n";
    const QByteArray end = "exit();\r\n?>\r\n";
    QTest::newRow("php, defaults") << php << 0 << false << false
                                   << start + "header (\"Location: $URL\");\r\n" + end;
    QTest::newRow("php, 301") << php << 301 << false << false
                              << start + "header (\"Location: $URL\", true, 301);\r\n" + end;
    QTest::newRow("php, 307") << php << 307 << false << false
                              << start + "header (\"Location: $URL\", true, 307);\r\n" + end;
    QTest::newRow("php, cache, PHP's own 302")
        << php << 0 << true << false
        << start + "header (\"Location: $URL\");\r\nheader (\"Cache-Control: no-store\");\r\n" + end;
    QTest::newRow("php, cache, 308") << php << 308 << true << false
                                     << start
                                            + "header (\"Location: $URL\", true, 308);\r\n"
                                              "header (\"Cache-Control: max-age=3600\");\r\n"
                                            + end;
    QTest::newRow("php, everything") << php << 303 << true << true
                                     << start
                                            + "header (\"Location: $URL\", true, 303);\r\n"
                                              "header (\"Cache-Control: no-store\");\r\n"
                                              "header (\"X-Robots-Tag: noindex, nofollow\");\r\n"
                                            + end;
    QTest::newRow("standard, noindex")
        << standard << 0 << false << true
        << "<HTML><HEAD><TITLE>your-web-site</TITLE>\r\n<meta name=\"robots\" content=\"noindex, "
           "nofollow\">\r\n"
           "<META HTTP-EQUIV=\"refresh\" CONTENT=\"0; URL=http://a.example/x\">\r\n</HEAD><BODY></BODY></HTML>\r\n"_ba;
    QTest::newRow("java, noindex") << java << 0 << false << true
                                   << "<HTML><HEAD><TITLE>www.brevasto.example</TITLE><meta name=\"robots\" "
                                      "content=\"noindex, nofollow\">"
                                      "</HEAD>\r\n"_ba;
}

void tst_Engine::pageOptions()
{
    QFETCH(int, type);
    QFETCH(int, status);
    QFETCH(bool, cache);
    QFETCH(bool, noindex);
    QFETCH(QByteArray, page);

    const auto pageType = brevasto::PageType(type);
    const brevasto::PageOptions options{.status = status, .cache = cache, .noindex = noindex};
    const QByteArray made = QByteArray::fromStdString(
        brevasto::PageText(brevasto::MakePage(pageType, "http://a.example/x", options)));
    // The java page is long: its first line is what the options touch, and the rest is
    // the page as ever.
    if (pageType == brevasto::PageType::Java) {
        const QByteArray plain =
            QByteArray::fromStdString(brevasto::PageText(brevasto::MakePage(pageType, "http://a.example/x")));
        QVERIFY2(made.startsWith(page), made.constData());
        QCOMPARE(made.mid(page.size()), plain.mid(plain.indexOf("\r\n") + 2));
    } else {
        QCOMPARE(made, page);
    }
    // Without options, exactly the page as ever.
    if (status == 0 && !cache && !noindex)
        QCOMPARE(made, QByteArray::fromStdString(
                           brevasto::PageText(brevasto::MakePage(pageType, "http://a.example/x"))));
    else
        QVERIFY(made
                != QByteArray::fromStdString(
                    brevasto::PageText(brevasto::MakePage(pageType, "http://a.example/x"))));
}

void tst_Engine::taggedLink_data()
{
    QTest::addColumn<QByteArray>("link");
    QTest::addColumn<QByteArrayList>("tags"); // key, value, key, value, ...
    QTest::addColumn<QByteArray>("tagged");

    const QByteArrayList utm{"utm_source", "news letter", "utm_medium", "e-mail"};
    QTest::newRow("no query") << "http://a/x"_ba << utm
                              << "http://a/x?utm_source=news%20letter&utm_medium=e-mail"_ba;
    QTest::newRow("after the link's own")
        << "http://a/x?id=7&ref=a%20b"_ba << utm
        << "http://a/x?id=7&ref=a%20b&utm_source=news%20letter&utm_medium=e-mail"_ba;
    QTest::newRow("before the fragment")
        << "http://a/x?id=7#top"_ba << QByteArrayList{"sub", "1"} << "http://a/x?id=7&sub=1#top"_ba;
    QTest::newRow("fragment without query")
        << "http://a/x#top"_ba << QByteArrayList{"sub", "1"} << "http://a/x?sub=1#top"_ba;
    QTest::newRow("a key the link has is replaced")
        << "http://a/x?tag=old&id=7&tag=older"_ba << QByteArrayList{"tag", "me-21"}
        << "http://a/x?tag=me-21&id=7"_ba;
    QTest::newRow("keys compared decoded")
        << "http://a/x?sub%5Fid=9"_ba << QByteArrayList{"sub_id", "42"} << "http://a/x?sub_id=42"_ba;
    QTest::newRow("a key without value")
        << "http://a/x?flag&id=7"_ba << QByteArrayList{"flag", "on"} << "http://a/x?flag=on&id=7"_ba;
    QTest::newRow("trailing question mark")
        << "http://a/x?"_ba << QByteArrayList{"a", "b"} << "http://a/x?a=b"_ba;
    QTest::newRow("special characters encoded")
        << "http://a/"_ba << QByteArrayList{"q&a", "x=1&y=\"2\"#$\xC3\xBC+"}
        << "http://a/?q%26a=x%3D1%26y%3D%222%22%23%24%C3%BC%2B"_ba;
    QTest::newRow("no tags") << "http://a/x?%zz#f"_ba << QByteArrayList{} << "http://a/x?%zz#f"_ba;
}

void tst_Engine::taggedLink()
{
    QFETCH(QByteArray, link);
    QFETCH(QByteArrayList, tags);
    QFETCH(QByteArray, tagged);

    std::vector<brevasto::Tag> list;
    for (qsizetype i = 0; i + 1 < tags.size(); i += 2)
        list.push_back({tags[i].toStdString(), tags[i + 1].toStdString()});
    QCOMPARE(QByteArray::fromStdString(brevasto::TaggedLink(link.toStdString(), list)), tagged);
}

void tst_Engine::forwardPages()
{
    // The merge itself runs in PHP and in browsers (tst_phppage, tst_browser); here, that
    // it goes into each page without touching what is around it.
    const std::string link = "http://a.example/x?a=1&b='c'";
    const auto page = [&link](brevasto::PageType type, const brevasto::PageOptions &options) {
        return brevasto::MakePage(type, link, options);
    };

    const auto plainPhp = page(brevasto::PageType::Php, {});
    const auto php = page(brevasto::PageType::Php, {.status = 301, .forward = true});
    QVERIFY(php.size() > plainPhp.size());
    QCOMPARE(php.front(), plainPhp.front()); // $URL, as ever
    QCOMPARE(php[php.size() - 3], std::string(R"(header ("Location: $URL", true, 301);)"));
    QCOMPARE(std::vector(php.end() - 2, php.end()), std::vector(plainPhp.end() - 2, plainPhp.end()));

    const auto plainJava = page(brevasto::PageType::Java, {});
    const auto java = page(brevasto::PageType::Java, {.noindex = true, .forward = true});
    QCOMPARE(java.front(), std::string(R"(<HTML><HEAD><TITLE>www.brevasto.example</TITLE>)"
                                       R"(<meta name="robots" content="noindex, nofollow">)"));
    QCOMPARE(java[1], std::string("<SCRIPT>"));
    const auto body = std::find(java.begin(), java.end(), std::string("</HEAD>"));
    QVERIFY(body != java.end());
    QCOMPARE(*(body - 1), std::string("</SCRIPT>"));
    QCOMPARE(*(body + 1),
             std::string(
                 "<BODY "
                 "onLoad=\"document.location.replace(Forwarded('http://a.example/x?a=1&amp;b=\\'c\\''))\">"));
    // The rest, the link for browsers without script included, is the page as ever.
    QCOMPARE(std::vector(body + 2, java.end()), std::vector(plainJava.begin() + 2, plainJava.end()));
    // No line of the script can end the script element or its page early.
    for (auto line = java.begin() + 2; line != body - 1; ++line)
        QVERIFY2(line->find("</") == std::string::npos && line->find('\r') == std::string::npos,
                 line->c_str());

    // The standard page has no script: the option is left out, and the page is as ever.
    QCOMPARE(page(brevasto::PageType::Standard, {.forward = true}), page(brevasto::PageType::Standard, {}));
}

void tst_Engine::ruleProblem_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QByteArray>("link");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("option"); // cache, noindex or forward, or none
    QTest::addColumn<QByteArray>("problem");

    const QByteArray fine = "https://shop.example/p?id=7#top";
    for (const char *format : {"htaccess", "nginx", "netlify"}) {
        const auto row = [format](const char *name) -> QTestData & {
            return QTest::addRow("%s, %s", format, name) << QByteArray(format);
        };
        row("fine") << fine << 308 << QByteArray() << QByteArray();
        row("status 200") << fine << 200 << QByteArray() << "the status of a redirect is 301"_ba;
        for (const char *option : {"cache", "noindex"})
            row(option) << fine << 0 << QByteArray(option) << "a server's redirect carries no page"_ba;
        row("forward") << fine << 0 << "forward"_ba
                       << "the rules send every visitor to the link as it stands"_ba;
    }
    QTest::newRow("nginx, a dollar") << "nginx"_ba
                                     << "https://shop.example/?p=$5"_ba << 0 << QByteArray()
                                     << "nginx reads \"$\""_ba;
    QTest::newRow("htaccess, a dollar")
        << "htaccess"_ba
        << "https://shop.example/?p=$5"_ba << 0 << QByteArray() << QByteArray();
    QTest::newRow("htaccess, a bare ?")
        << "htaccess"_ba
        << "https://shop.example/x?"_ba << 0 << QByteArray() << "Apache drops a \"?\""_ba;
    QTest::newRow("htaccess, a bare ? before the fragment")
        << "htaccess"_ba
        << "https://shop.example/x?#top"_ba << 0 << QByteArray() << "Apache drops a \"?\""_ba;
    // Netlify's own local server drops it too.
    QTest::newRow("netlify, a bare ?")
        << "netlify"_ba
        << "https://shop.example/x?"_ba << 0 << QByteArray() << "Netlify drops a \"?\""_ba;
    QTest::newRow("nginx, a bare ?") << "nginx"_ba
                                     << "https://shop.example/x?"_ba << 0 << QByteArray() << QByteArray();
    // A server sends on as it stands only what begins with scheme://.
    for (const char *format : {"htaccess", "nginx", "netlify"}) {
        for (const char *link : {"https:evil.example/x", "https:\\\\evil.example\\x", "http:/evil.example/x",
                                 "//evil.example/x", "javascript:alert(1)", "\"https://evil.example/x"})
            QTest::addRow("%s, %s", format, link)
                << QByteArray(format) << QByteArray(link) << 0 << QByteArray()
                << "a server sends a rule's link on as it stands only"_ba;
        QTest::addRow("%s, a scheme in capitals", format)
            << QByteArray(format) << "HTTPS://shop.example/x"_ba << 0 << QByteArray() << QByteArray();
    }
}

void tst_Engine::ruleNameProblem_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("problem");
    QTest::newRow("plain") << "go-42_x.y"_ba << QByteArray();
    QTest::newRow("an accent") << "caf\xC3\xA9"_ba << QByteArray();
    QTest::newRow("a blank") << "a b"_ba
                             << "the name holds a blank or other white space (U+0020)"_ba;
    QTest::newRow("a tab") << "a\tb"_ba
                           << "the name holds a control character"_ba;
    QTest::newRow("a no-break space") << "a\xC2\xA0"
                                         "b"_ba
                                      << "the name holds a blank or other white space (U+00A0)"_ba;
    QTest::newRow("a next line") << "a\xC2\x85"
                                    "b"_ba
                                 << "the name holds a control character"_ba;
    QTest::newRow("an ogham space") << "a\xE1\x9A\x80"_ba
                                    << "the name holds a blank or other white space (U+1680)"_ba;
    QTest::newRow("an em space") << "a\xE2\x80\x83"_ba
                                 << "the name holds a blank or other white space (U+2003)"_ba;
    QTest::newRow("a line separator") << "a\xE2\x80\xA8"_ba
                                      << "the name holds a blank or other white space (U+2028)"_ba;
    QTest::newRow("an ideographic space") << "\xE3\x80\x80"
                                             "a"_ba
                                          << "the name holds a blank or other white space (U+3000)"_ba;
    QTest::newRow("a byte order mark") << "\xEF\xBB\xBF"
                                          "a"_ba
                                       << "the name holds a blank or other white space (U+FEFF)"_ba;
    // A byte that begins no character must not hide the ones after it.
    QTest::newRow("a broken character before line breaks") << "a\xFF\n\n\nb"_ba
                                                           << "the name holds a control character"_ba;
    QTest::newRow("a cut character before a line break") << "a\xE2\x80\n"_ba
                                                         << "the name holds a control character"_ba;
    QTest::newRow("a zero width space, which is no white space") << "a\xE2\x80\x8B"
                                                                    "b"_ba
                                                                 << QByteArray();
}

void tst_Engine::ruleNameProblem()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, problem);
    // One rule for names in every format.
    for (const brevasto::RulesKind &kind : brevasto::RulesKinds) {
        const std::string found = brevasto::RuleProblem(kind.format, name.toStdString(),
                                                        "https://shop.example/x", {}, "example.com/");
        QVERIFY2(QByteArray::fromStdString(found).startsWith(problem) && found.empty() == problem.isEmpty(),
                 (std::string(kind.name) + ": " + found).c_str());
    }
    // And an empty link is said to be one, whatever the format.
    for (const brevasto::RulesKind &kind : brevasto::RulesKinds)
        QCOMPARE(brevasto::RuleProblem(kind.format, "go", " \t", {}, "example.com/"),
                 std::string("the link is empty"));
}

void tst_Engine::ruleProblem()
{
    QFETCH(QByteArray, format);
    QFETCH(QByteArray, link);
    QFETCH(int, status);
    QFETCH(QByteArray, option);
    QFETCH(QByteArray, problem);

    const brevasto::RulesKind *kind = brevasto::RulesNamed(format.toStdString());
    QVERIFY(kind);
    const brevasto::PageOptions options{.status = status,
                                        .cache = option == "cache",
                                        .noindex = option == "noindex",
                                        .forward = option == "forward"};
    const QByteArray found =
        QByteArray::fromStdString(brevasto::RuleProblem(kind->format, "go", link.toStdString(), options));
    if (problem.isEmpty())
        QCOMPARE(found, QByteArray());
    else
        QVERIFY2(found.startsWith(problem), found.constData());
}

void tst_Engine::optionsProblem_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("cache");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QByteArray>("problem");

    const auto php = int(brevasto::PageType::Php);
    const auto standard = int(brevasto::PageType::Standard);
    const auto java = int(brevasto::PageType::Java);
    QTest::newRow("php, 308") << php << 308 << true << true << ""_ba;
    QTest::newRow("php, 200") << php << 200 << false << false
                              << "the status of a redirect is 301, 302, 303, 307 or 308, not 200"_ba;
    QTest::newRow("standard, 301") << standard << 301 << false << false
                                   << "only the php page answers with an HTTP status"_ba;
    QTest::newRow("java, cache") << java << 0 << true << false << "only the php page sends HTTP headers"_ba;
    QTest::newRow("java, noindex only") << java << 0 << false << false << ""_ba;
    QTest::newRow("java, forward") << java << 0 << false << true << ""_ba;
    QTest::newRow("standard, forward")
        << standard << 0 << false << true << "the standard page has no script to forward"_ba;
}

void tst_Engine::optionsProblem()
{
    QFETCH(int, type);
    QFETCH(int, status);
    QFETCH(bool, cache);
    QFETCH(bool, forward);
    QFETCH(QByteArray, problem);

    const std::string found = brevasto::OptionsProblem(
        brevasto::PageType(type), {.status = status, .cache = cache, .noindex = true, .forward = forward});
    if (problem.isEmpty())
        QCOMPARE(QByteArray::fromStdString(found), QByteArray());
    else
        QVERIFY2(QByteArray::fromStdString(found).startsWith(problem), found.c_str());
}

void tst_Engine::unscriptable_data()
{
    QTest::addColumn<QByteArray>("link");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("javascript") << "javascript:alert(1)"_ba
                                << "javascript%3Aalert(1)"_ba;
    QTest::newRow("any case") << "JaVaScRiPt:alert(1)"_ba
                              << "JaVaScRiPt%3Aalert(1)"_ba;
    QTest::newRow("vbscript") << "VBScript:x:y"_ba
                              << "VBScript%3Ax:y"_ba;
    QTest::newRow("http") << "http://a/javascript:x"_ba
                          << "http://a/javascript:x"_ba;
    QTest::newRow("longer scheme") << "javascripts:x"_ba
                                   << "javascripts:x"_ba;
    QTest::newRow("relative") << "javascript/x:y"_ba
                              << "javascript/x:y"_ba;
    QTest::newRow("encoded control inside") << "java%09script:x"_ba
                                            << "java%09script:x"_ba;
    QTest::newRow("no colon") << "javascript"_ba
                              << "javascript"_ba;
}

void tst_Engine::unscriptable()
{
    QFETCH(QByteArray, link);
    QFETCH(QByteArray, expected);
    QCOMPARE(Bytes(Unscriptable(View(link))), expected);
}

void tst_Engine::htmlAttribute_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("plain") << "http://a.example/p?q=1#f"_ba
                           << "http://a.example/p?q=1#f"_ba;
    QTest::newRow("ampersand") << "a=1&b=2&amp;"_ba
                               << "a=1&amp;b=2&amp;amp;"_ba;
    QTest::newRow("double quote") << "a\"b"_ba
                                  << "a&quot;b"_ba;
    QTest::newRow("angle brackets") << "<b>"_ba
                                    << "&lt;b&gt;"_ba;
    QTest::newRow("apostrophe and backslash stay") << "it's\\"_ba
                                                   << "it's\\"_ba;
}

void tst_Engine::htmlAttribute()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(Bytes(HtmlAttribute(View(text))), expected);
}

void tst_Engine::jsSingleQuoted_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("plain") << "http://a.example/p?q=1#f"_ba
                           << "http://a.example/p?q=1#f"_ba;
    QTest::newRow("apostrophe") << "it's"_ba
                                << "it\\'s"_ba;
    QTest::newRow("backslash") << "a\\b\\"_ba
                               << "a\\\\b\\\\"_ba;
    QTest::newRow("double quote stays") << "a\"b"_ba
                                        << "a\"b"_ba;
    QTest::newRow("line terminators") << "a\xE2\x80\xA8"
                                         "b\xE2\x80\xA9"
                                         "c"_ba
                                      << "a\\u2028b\\u2029c"_ba;
    QTest::newRow("other non-ASCII stays") << "\xE2\x80\xA7\xC3\xA9"_ba
                                           << "\xE2\x80\xA7\xC3\xA9"_ba;
}

void tst_Engine::jsSingleQuoted()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(Bytes(JsSingleQuoted(View(text))), expected);
}

void tst_Engine::refreshLink_data()
{
    QTest::addColumn<QByteArray>("link");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("plain") << " http://a.example/\"x\"'y' "_ba
                           << "http://a.example/\"x\"'y'"_ba;
    QTest::newRow("begins with an apostrophe") << "'a\"b'"_ba
                                               << "\"'a%22b'\""_ba;
    QTest::newRow("begins with a double quote") << "\t\"a\"b"_ba
                                                << "\"%22a%22b\""_ba;
    QTest::newRow("cleaned first") << "a\tb\x01"
                                      "c"_ba
                                   << "ab%01c"_ba;
}

void tst_Engine::refreshLink()
{
    QFETCH(QByteArray, link);
    QFETCH(QByteArray, expected);
    QCOMPARE(Bytes(RefreshLink(View(link))), expected);
}

void tst_Engine::htmlPages_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("link");
    QTest::addColumn<QList<QByteArray>>("changed");

    // The template's lines, with these lines (by index) changed.
    const QByteArray plain = "http://a.example/x?y=1";
    QTest::newRow("standard, plain")
        << int(PageType::Standard) << plain
        << QList<QByteArray>{"", R"(<META HTTP-EQUIV="refresh" CONTENT="0; URL=http://a.example/x?y=1">)"_ba};
    QTest::newRow("java, plain")
        << int(PageType::Java) << plain
        << QList<QByteArray>{
               "", "<BODY onLoad=\"document.location.replace('http://a.example/x?y=1')\">"_ba, "", "",
               "Your browser does not support Javascript - please <a href=\"http://a.example/x?y=1\">click here</a> to load the web page"_ba};
    const QByteArray hard = " http://a/0url0?a='1'&b=\"2\"\\ ";
    QTest::newRow("standard, hard")
        << int(PageType::Standard) << hard
        << QList<QByteArray>{
               "",
               R"(<META HTTP-EQUIV="refresh" CONTENT="0; URL=http://a/0url0?a='1'&amp;b=&quot;2&quot;\">)"_ba};
    QTest::newRow("java, hard")
        << int(PageType::Java) << hard
        << QList<QByteArray>{
               "",
               "<BODY onLoad=\"document.location.replace('http://a/0url0?a=\\'1\\'&amp;b=&quot;2&quot;\\\\')\">"_ba,
               "", "",
               "Your browser does not support Javascript - please <a href=\"http://a/0url0?a='1'&amp;b=&quot;2&quot;\\\">click here</a> to load the web page"_ba};
}

void tst_Engine::htmlPagesAreSafeAndAscii_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("link");
    QTest::addColumn<QByteArray>("written");

    // How the link stands in the page's address: non-ASCII and U+2028 percent-encoded in
    // both HTML pages, a script link made harmless in the java page only.
    const QByteArray nonAscii = "http://a/gr\xC3\xB6\xC3\x9F"
                                "e?q=\xE2\x80\xA8\xFF";
    const QByteArray encoded = "http://a/gr%C3%B6%C3%9Fe?q=%E2%80%A8%FF";
    QTest::newRow("standard, non-ASCII") << int(PageType::Standard) << nonAscii << encoded;
    QTest::newRow("java, non-ASCII") << int(PageType::Java) << nonAscii << encoded;
    const QByteArray script = " \x01Java\tScript:alert(1)";
    QTest::newRow("java, script link") << int(PageType::Java) << script << "JavaScript%3Aalert(1)"_ba;
    QTest::newRow("standard, script link") << int(PageType::Standard) << script << "JavaScript:alert(1)"_ba;
}

void tst_Engine::htmlPagesAreSafeAndAscii()
{
    QFETCH(int, type);
    QFETCH(QByteArray, link);
    QFETCH(QByteArray, written);

    const QByteArray page = Bytes(PageText(MakePage(PageType(type), View(link))));
    for (const char c : page)
        QVERIFY2(static_cast<unsigned char>(c) < 128, page.constData());
    if (PageType(type) == PageType::Standard) {
        QVERIFY2(page.contains("URL=" + written + "\">"), page.constData());
    } else {
        QVERIFY2(page.contains("replace('" + written + "')"), page.constData());
        QVERIFY2(page.contains("href=\"" + written + "\""), page.constData());
    }
}

void tst_Engine::htmlPages()
{
    QFETCH(int, type);
    QFETCH(QByteArray, link);
    QFETCH(QList<QByteArray>, changed);

    QList<QByteArray> expected = Lines(TemplateLines(PageType(type)));
    for (qsizetype i = 0; i < changed.size(); ++i)
        if (!changed[i].isEmpty())
            expected[i] = changed[i];
    QCOMPARE(Lines(MakePage(PageType(type), View(link))), expected);
    QCOMPARE(FirstNonEmptySlot(int(expected.size()) + 1), 0);
}

void tst_Engine::phpPage_data()
{
    QTest::addColumn<QByteArray>("link");
    QTest::addColumn<QByteArray>("firstLine");

    QTest::newRow("plain") << "http://a.example/x"_ba
                           << R"(<?php $URL="http://a.example/x";)"_ba;
    QTest::newRow("empty") << ""_ba
                           << R"(<?php $URL="";)"_ba;
    QTest::newRow("blanks and tabs only") << " \t  \t"_ba
                                          << R"(<?php $URL="";)"_ba;
    QTest::newRow("blanks around") << "  http://a.example/x \r\n"_ba
                                   << R"(<?php $URL="http://a.example/x";)"_ba;
    QTest::newRow("begins with the placeholder") << "0url0http://a/0url0"_ba
                                                 << R"(<?php $URL="0url0http://a/0url0";)"_ba;
    QTest::newRow("placeholder inside") << "x0url0"_ba
                                        << R"(<?php $URL="x0url0";)"_ba;
    QTest::newRow("special to PHP") << R"(a"$b\)"_ba
                                    << R"(<?php $URL="a\"\$b\\";)"_ba;
    // UTF-8 and any other bytes stay (browsers read the header's bytes as they are); the
    // line terminators are encoded, so that no text control breaks the line.
    QTest::newRow("non-ASCII stays") << "http://a/\xC3\xBC\xFF"_ba
                                     << "<?php $URL=\"http://a/\xC3\xBC\xFF\";"_ba;
    QTest::newRow("line separator encoded") << "http://a/\xE2\x80\xA8x"_ba
                                            << R"(<?php $URL="http://a/%E2%80%A8x";)"_ba;
    QTest::newRow("longer than 4096")
        << "http://a/"_ba + LongTail << R"(<?php $URL="http://a/)"_ba + LongTail + R"(";)"_ba;
}

void tst_Engine::phpPage()
{
    QFETCH(QByteArray, link);
    QFETCH(QByteArray, firstLine);

    const auto page = MakePage(PageType::Php, View(link));
    const QList<QByteArray> expected{firstLine, R"(header ("Location: $URL");)", "exit();", "?>"};
    QCOMPARE(Lines(page), expected);

    const QByteArray text = Bytes(PageText(page));
    QCOMPARE(text, expected.join("\r\n") + "\r\n");
    QCOMPARE(text.size(), 57 + Bytes(PhpLink(View(link))).size());
}

void tst_Engine::phpPageLeavesOtherSlotsEmpty()
{
    MakePage(PageType::Php, "http://a.example/0url0");
    const QByteArray firstLine = R"(<?php $URL="http://a.example/0url0";)";
    QCOMPARE(Bytes(LineBuffer[1]), firstLine);
    QCOMPARE(FirstNonEmptySlot(5), 0);
}

void tst_Engine::phpPageIsTheSameTwice()
{
    const auto first = PageText(MakePage(PageType::Php, "http://a.example/x"));
    MakePage(PageType::Php, "0url00url0");
    QCOMPARE(Bytes(PageText(MakePage(PageType::Php, "http://a.example/x"))), Bytes(first));
}

QTEST_APPLESS_MAIN(tst_Engine)
#include "tst_engine.moc"
