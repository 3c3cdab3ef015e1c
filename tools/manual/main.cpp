// Makes the bundle's manual: the Markdown source laid out on A4 pages with QTextDocument and
// written as a PDF with QPdfWriter, a page number at the foot of every page. Pictures are named
// in the source relative to its folder; each is scaled down to the text width (never up), and a
// picture that cannot be read stops the program, so a manual never lacks one silently.
// Usage: kt_manual <source.md> <output.pdf> [<folder for page images>]
// With the third argument every page is also drawn as <folder>/page-NN.png, for looking at.

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include <cstdio>

namespace {

// A4 in the document's units (1/96 inch) and the margin around the text.
const QSizeF kPage(793.7, 1122.5);
constexpr double kMargin = 64;
constexpr double kFooter = 28;
const QString kTitle = QStringLiteral("KT5/KT7 Voice Editor - Manual");

bool fail(const QString& message)
{
    std::fprintf(stderr, "kt_manual: %s\n", qPrintable(message));
    return false;
}

// Loads every picture the source names into the document's resources.
bool loadPictures(QTextDocument& document, const QString& markdown, const QDir& folder)
{
    static const QRegularExpression picture(QStringLiteral(R"(!\[[^\]]*\]\(([^)\s]+)\))"));
    for (auto match = picture.globalMatch(markdown); match.hasNext();) {
        const QString name = match.next().captured(1);
        const QImage image(folder.filePath(name));
        if (image.isNull())
            return fail(QStringLiteral("cannot read the picture %1").arg(folder.filePath(name)));
        document.addResource(QTextDocument::ImageResource, QUrl(name), image);
    }
    return true;
}

// Gives every picture its size on the page: its own, or less so that it fits the text width and
// a page's height.
void fitPictures(QTextDocument& document, double width, double height)
{
    struct Placed {
        int position;
        int length;
        QTextImageFormat format;
    };
    QList<Placed> pictures;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            const QImage image =
                document.resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
            if (image.isNull())
                continue;
            const double scale =
                std::min({1.0, width / image.width(), height / image.height()});
            format.setWidth(image.width() * scale);
            format.setHeight(image.height() * scale);
            pictures.append({fragment.position(), fragment.length(), format});
        }
    }
    for (const Placed& placed : pictures) {
        QTextCursor cursor(&document);
        cursor.setPosition(placed.position);
        cursor.setPosition(placed.position + placed.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(placed.format);
    }
}

// Moves every heading that would stand at the foot of a page, apart from the first line of the
// text it heads, to the top of the next page. Each move can push later headings, so the layout is
// checked again until nothing moves.
void keepHeadingsWithText(QTextDocument& document)
{
    const double pageHeight = document.pageSize().height();
    auto pageOf = [pageHeight](double y) { return int(y / pageHeight); };
    for (bool moved = true; moved;) {
        moved = false;
        document.pageCount(); // lays the whole document out before its lines are read
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            const QTextBlock next = block.next();
            if (block.blockFormat().headingLevel() == 0 || !next.isValid()
                || block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
                continue;
            // Line rectangles are relative to their block's layout; a line that did not fit is
            // placed on the next page by the document's layout.
            const QTextLayout* headingLines = block.layout();
            const QTextLayout* textLines = next.layout();
            if (headingLines->lineCount() == 0 || textLines->lineCount() == 0)
                continue;
            const double headingTop =
                headingLines->position().y() + headingLines->lineAt(0).rect().top();
            const double firstLineBottom =
                textLines->position().y() + textLines->lineAt(0).rect().bottom();
            if (pageOf(headingTop) == pageOf(firstLineBottom))
                continue;
            QTextCursor cursor(block);
            QTextBlockFormat format = block.blockFormat();
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            cursor.setBlockFormat(format);
            moved = true;
            break;
        }
    }
}

// Draws one page of the document, in document units, with its number at the foot.
void drawPage(QPainter& painter, QTextDocument& document, int page)
{
    const double height = document.pageSize().height();
    painter.save();
    painter.translate(0, -page * height);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(0, page * height, kPage.width(), height);
    context.palette.setColor(QPalette::Text, Qt::black);
    document.documentLayout()->draw(&painter, context);
    painter.restore();
    // The document's text is laid out at the screen's resolution and the painter is scaled to
    // the page; a size in points would be taken again at the printer's resolution, so the foot
    // gets the pixel size the document's own layout gives it.
    QFont footer = document.defaultFont();
    footer.setPointSizeF(footer.pointSizeF() * 0.8);
    footer.setPixelSize(QFontInfo(footer).pixelSize());
    painter.setFont(footer);
    painter.setPen(Qt::darkGray);
    const QRectF foot(kMargin, kPage.height() - kMargin + 8, kPage.width() - 2 * kMargin, kFooter);
    painter.drawText(foot, Qt::AlignLeft | Qt::AlignTop, kTitle);
    painter.drawText(foot, Qt::AlignRight | Qt::AlignTop,
                     QStringLiteral("%1 / %2").arg(page + 1).arg(document.pageCount()));
}

bool writePdf(QTextDocument& document, const QString& path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(300);
    writer.setTitle(kTitle);
    writer.setCreator(QStringLiteral("kt_manual"));
    QPainter painter;
    if (!painter.begin(&writer))
        return fail(QStringLiteral("cannot write %1").arg(path));
    const double scale = writer.width() / kPage.width();
    for (int page = 0; page < document.pageCount(); ++page) {
        if (page > 0)
            writer.newPage();
        painter.save();
        painter.scale(scale, scale);
        drawPage(painter, document, page);
        painter.restore();
    }
    return painter.end() || fail(QStringLiteral("cannot finish %1").arg(path));
}

bool writePageImages(QTextDocument& document, const QString& folder)
{
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("cannot make %1").arg(folder));
    for (int page = 0; page < document.pageCount(); ++page) {
        QImage image(kPage.toSize(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        drawPage(painter, document, page);
        painter.end();
        const QString path = QDir(folder).filePath(
            QStringLiteral("page-%1.png").arg(page + 1, 2, 10, QLatin1Char('0')));
        if (!image.save(path))
            return fail(QStringLiteral("cannot write %1").arg(path));
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3 || arguments.size() > 4) {
        std::fprintf(stderr, "usage: kt_manual <source.md> <output.pdf> [<page image folder>]\n");
        return 2;
    }
    QFile source(arguments.at(1));
    if (!source.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("cannot read %1").arg(source.fileName()));
        return 1;
    }
    const QString markdown = QString::fromUtf8(source.readAll());

    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("Liberation Sans"), 10));
    document.setDocumentMargin(0);
    // Resources go with the content that setMarkdown replaces, so the pictures come after it.
    document.setMarkdown(markdown);
    if (!loadPictures(document, markdown, QFileInfo(source).absoluteDir()))
        return 1;
    QTextFrameFormat root = document.rootFrame()->frameFormat();
    root.setLeftMargin(kMargin);
    root.setRightMargin(kMargin);
    root.setTopMargin(kMargin);
    root.setBottomMargin(kMargin);
    document.rootFrame()->setFrameFormat(root);
    document.setPageSize(kPage);
    fitPictures(document, kPage.width() - 2 * kMargin, (kPage.height() - 2 * kMargin) * 0.6);
    keepHeadingsWithText(document);

    if (!writePdf(document, arguments.at(2)))
        return 1;
    if (arguments.size() == 4 && !writePageImages(document, arguments.at(3)))
        return 1;
    std::printf("kt_manual: %d pages written to %s\n", document.pageCount(),
                qPrintable(arguments.at(2)));
    return 0;
}
