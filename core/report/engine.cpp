#include "core/report/engine.h"

#include "core/money/money.h"
#include "core/report/expression.h"
#include "core/report/report_error.h"
#include "core/report/text_layout.h"
#include "core/report/value_format.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMutex>
#include <QSet>

#include <functional>

namespace vorta::report::detail {

namespace {

// Stand-ins for the page number and count until the last page is known.
constexpr char16_t kPageMark = u'\xE000';
constexpr char16_t kPagesMark = u'\xE001';
constexpr double kEpsilon = 1e-6;

// What one document shares with the next of a print run, and with every run of the session: the
// layouts' texts once parsed and the pictures once decoded. A selection of 500 invoices would
// otherwise parse the same texts and decode the same logo and background 500 times. A picture is
// read again when its file changes (another logo chosen between two prints).
class SharedCache
{
public:
    static SharedCache& instance()
    {
        static SharedCache cache;
        return cache;
    }

    QList<Segment> segments(const QString& text)
    {
        {
            QMutexLocker lock(&m_mutex);
            if (auto it = m_parsed.constFind(text); it != m_parsed.constEnd())
                return it.value();
        }
        const QList<Segment> parsed = parseTemplate(text);
        QMutexLocker lock(&m_mutex);
        if (m_parsed.size() >= kMaxTexts)
            m_parsed.clear();
        m_parsed.insert(text, parsed);
        return parsed;
    }

    QImage picture(const QString& path)
    {
        const QFileInfo info(path);
        const qint64 size = info.exists() ? info.size() : -1;
        const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
        {
            QMutexLocker lock(&m_mutex);
            if (auto it = m_pictures.constFind(path);
                it != m_pictures.constEnd() && it->size == size && it->modified == modified)
                return it->image;
        }
        // A missing or unreadable picture prints as nothing: a company without its pictures
        // must still get its documents.
        QImage image;
        if (size >= 0) {
            QImageReader reader(path);
            reader.setAutoTransform(true);
            image = reader.read();
        }
        QMutexLocker lock(&m_mutex);
        if (m_pictures.size() >= kMaxPictures)
            m_pictures.clear();
        m_pictures.insert(path, {size, modified, image});
        return image;
    }

private:
    static constexpr qsizetype kMaxTexts = 20000;
    static constexpr qsizetype kMaxPictures = 64;
    struct Picture
    {
        qint64 size = -1;
        QDateTime modified;
        QImage image;
    };
    QMutex m_mutex;
    QHash<QString, QList<Segment>> m_parsed;
    QHash<QString, Picture> m_pictures;
};

class Engine
{
public:
    Engine(const Layout& layout, const RunInputs& in) : m_layout(layout), m_in(in) {}

    Document run()
    {
        m_doc = Document(m_layout.name, m_layout.page.size, m_layout.page.orientation);
        m_pageMm = m_layout.page.sizeMm();
        collectReferences();
        startPage();
        for (const BodyItem& item : m_layout.body) {
            if (const auto* band = std::get_if<Band>(&item))
                emitBand(*band);
            else if (const auto& data = std::get<DataBand>(item); holds(data.condition))
                runData(data);
        }
        finishPage();
        numberPages();
        return m_doc;
    }

private:
    using Snapshot = QHash<QString, QVariant>; // upper-cased field -> value
    struct Total
    {
        Money sum;
        qint64 count = 0;
    };
    using Totals = QHash<QString, Total>; // "SOURCE.FIELD" (sums) or "SOURCE" (row count)

    struct Placed
    {
        PageItem item;
        bool stretch = false;
    };
    struct Prepared
    {
        double height = 0;
        QList<PageItem> items;
    };

    // ---- values ----------------------------------------------------------------------------

    const QList<Segment>& segments(const QString& text)
    {
        auto it = m_parsed.find(text);
        if (it == m_parsed.end())
            it = m_parsed.insert(text, SharedCache::instance().segments(text));
        return it.value();
    }

    QString parameter(const QString& name) const
    {
        const QString key = name.toUpper();
        if (auto it = m_in.parameters.constFind(key); it != m_in.parameters.constEnd())
            return it.value();
        return m_layout.options.value(key);
    }

    bool holds(const QString& condition) const
    {
        if (condition.isEmpty())
            return true;
        const bool negate = condition.startsWith('!');
        const QString value = parameter(negate ? condition.mid(1).trimmed() : condition);
        const bool set = !value.isEmpty() && value != QLatin1String("0");
        return set != negate;
    }

    DataSource* source(const QString& name) const
    {
        DataSource* s = m_in.sources.value(name.toUpper());
        if (!s)
            throw ReportError(
                QStringLiteral("L'état « %1 » lit la source de données « %2 », qui n'est pas liée.")
                    .arg(m_layout.name, name));
        return s;
    }

    QVariant field(const QString& sourceName, const QString& fieldName) const
    {
        const QString key = sourceName.toUpper();
        if (auto it = m_overrides.constFind(key); it != m_overrides.constEnd())
            return it->value(fieldName.toUpper());
        return source(sourceName)->value(fieldName);
    }

    const Totals& scope() const { return m_scope ? *m_scope : m_totals; }

    QString evaluate(const QString& text, const QString& numberFormat, const QString& dateFormat)
    {
        QString out;
        for (const Segment& s : segments(text)) {
            switch (s.kind) {
            case Segment::Literal:
                out += s.text;
                break;
            case Segment::Parameter:
                out += parameter(s.text);
                break;
            case Segment::Field:
                out += formatValue(field(s.source, s.field), s.hasFormat ? s.format : numberFormat,
                                   s.hasFormat ? s.format : dateFormat);
                break;
            case Segment::Sum: {
                const Money sum = scope().value(s.source.toUpper() + '.' + s.field.toUpper()).sum;
                out += formatValue(QVariant::fromValue(sum), s.hasFormat ? s.format : numberFormat, {});
                break;
            }
            case Segment::Count:
                out += QString::number(scope().value(s.source.toUpper()).count);
                break;
            case Segment::Page:
                out += QChar(kPageMark);
                break;
            case Segment::Pages:
                out += QChar(kPagesMark);
                break;
            }
        }
        return out;
    }

    QImage image(const QString& file)
    {
        if (file.isEmpty())
            return {};
        QString path = file;
        if (QFileInfo(path).isRelative() && !m_in.folder.isEmpty())
            path = QDir(m_in.folder).filePath(path);
        auto it = m_images.constFind(path);
        if (it == m_images.constEnd())
            it = m_images.insert(path, SharedCache::instance().picture(path));
        return it.value();
    }

    void collectReferences()
    {
        auto note = [&](const QString& text) {
            for (const Segment& s : segments(text)) {
                if (s.kind == Segment::Field || s.kind == Segment::Sum)
                    m_fields[s.source.toUpper()].insert(s.field.toUpper());
                if (s.kind == Segment::Sum)
                    m_sums[s.source.toUpper()].insert(s.field.toUpper());
            }
        };
        for (const Band* band : m_layout.allBands())
            for (const ReportObject& o : band->objects) {
                note(o.text);
                note(o.file);
            }
        for (const BodyItem& item : m_layout.body)
            if (const auto* data = std::get_if<DataBand>(&item))
                for (const Group& g : data->groups)
                    m_fields[data->source.toUpper()].insert(g.field.toUpper());
    }

    // ---- bands -----------------------------------------------------------------------------

    Prepared prepare(const Band& band)
    {
        QList<Placed> placed;
        double height = band.height;
        for (const ReportObject& o : band.objects) {
            if (!holds(o.condition))
                continue;
            Placed p;
            PageItem& item = p.item;
            item.rect = o.geometry;
            item.color = o.color;
            item.penWidth = o.penWidth;
            p.stretch = o.stretch;
            switch (o.kind) {
            case ObjectKind::Text:
                item.kind = PageItem::Text;
                item.text = evaluate(o.text, o.format, o.dateFormat);
                item.font = o.font;
                item.alignment = o.alignment;
                item.wordWrap = o.wordWrap;
                item.rightToLeft = o.rightToLeft;
                if (o.canGrow) {
                    const double needed = textHeightMm(
                        item.text, {o.font, o.alignment, o.wordWrap, o.rightToLeft}, o.geometry.width());
                    if (needed > item.rect.height())
                        item.rect.setHeight(needed);
                    height = qMax(height, item.rect.bottom());
                }
                break;
            case ObjectKind::Picture: {
                item.kind = PageItem::Picture;
                item.keepAspect = o.keepAspect;
                const QString key = o.name.toUpper();
                if (auto made = m_in.images.constFind(key); made != m_in.images.constEnd()) {
                    // One pixel per module: scaled up smoothly it would blur into grey. It goes into
                    // the page already enlarged by a whole factor to about 600 dpi at its printed
                    // size, so that a viewer or a printer scaling it down again at any resolution
                    // keeps each module square and sharp (a phone then reads it off the screen).
                    const QImage& small = made.value();
                    const double wantedPixels = item.rect.width() / 25.4 * 600.0;
                    const int factor =
                        small.isNull() ? 1 : qBound(1, int(std::ceil(wantedPixels / small.width())), 64);
                    item.image = factor > 1 ? small.scaled(small.size() * factor, Qt::IgnoreAspectRatio,
                                                           Qt::FastTransformation)
                                            : small;
                    item.sharp = true;
                    break;
                }
                const QString file =
                    m_in.pictures.contains(key) ? m_in.pictures.value(key) : evaluate(o.file, {}, {});
                item.image = image(file);
                break;
            }
            case ObjectKind::Line:
                item.kind = PageItem::Line;
                item.line = o.line;
                break;
            case ObjectKind::Rect:
                item.kind = PageItem::Rect;
                item.fill = o.fill;
                break;
            }
            placed.append(std::move(p));
        }
        const double grown = height - band.height;
        Prepared out;
        out.height = height;
        for (Placed& p : placed) {
            if (p.stretch && grown > 0) {
                if (p.item.kind == PageItem::Line) {
                    QLineF& l = p.item.line;
                    if (l.y2() >= l.y1())
                        l.setP2(QPointF(l.x2(), l.y2() + grown));
                    else
                        l.setP1(QPointF(l.x1(), l.y1() + grown));
                } else {
                    p.item.rect.setHeight(p.item.rect.height() + grown);
                }
            }
            out.items.append(std::move(p.item));
        }
        return out;
    }

    void place(Prepared p, double y)
    {
        const QPointF offset(m_layout.page.margins.left(), y);
        QList<PageItem>& page = m_doc.page(m_doc.pageCount() - 1);
        page.reserve(page.size() + p.items.size());
        for (PageItem& item : p.items) {
            item.rect.translate(offset);
            item.line.translate(offset);
            page.append(std::move(item));
        }
    }

    void emitBand(const Band& band, const std::function<void()>& beforePlacing = {})
    {
        if (!holds(band.condition))
            return;
        Prepared p = prepare(band);
        if (m_y + p.height > m_bottom + kEpsilon && m_y > m_bodyTop + kEpsilon)
            newPage();
        if (beforePlacing) {
            beforePlacing();
            // Only a band that prints a total changes once the row is counted.
            if (readsTotals(band))
                p = prepare(band);
        }
        const double y = std::exchange(m_y, m_y + p.height);
        place(std::move(p), y);
    }

    bool readsTotals(const Band& band)
    {
        auto it = m_readsTotals.constFind(&band);
        if (it == m_readsTotals.constEnd()) {
            bool reads = false;
            for (const ReportObject& o : band.objects)
                for (const QString* text : {&o.text, &o.file})
                    for (const Segment& s : segments(*text))
                        reads = reads || s.kind == Segment::Sum || s.kind == Segment::Count;
            it = m_readsTotals.insert(&band, reads);
        }
        return it.value();
    }

    double height(const QList<Band>& bands)
    {
        double h = 0;
        for (const Band& b : bands)
            if (holds(b.condition))
                h += prepare(b).height;
        return h;
    }

    // ---- pages -----------------------------------------------------------------------------

    void startPage()
    {
        const Totals* scope = std::exchange(m_scope, nullptr);
        m_doc.addPage();
        m_y = m_layout.page.margins.top();
        for (const Band& b : m_layout.pageHeaders) {
            if (!holds(b.condition))
                continue;
            Prepared p = prepare(b);
            const double h = p.height;
            place(std::move(p), m_y);
            m_y += h;
        }
        m_bodyTop = m_y;
        m_bottom = m_pageMm.height() - m_layout.page.margins.bottom() - height(m_layout.pageFooters);
        m_scope = scope;
        if (m_repeatHeaders) {
            for (const Band& b : *m_repeatHeaders) {
                if (!holds(b.condition))
                    continue;
                Prepared p = prepare(b);
                const double h = p.height;
                place(std::move(p), m_y);
                m_y += h;
            }
        }
    }

    void finishPage()
    {
        const Totals* scope = std::exchange(m_scope, nullptr);
        QList<Prepared> footers;
        double total = 0;
        for (const Band& b : m_layout.pageFooters) {
            if (!holds(b.condition))
                continue;
            footers.append(prepare(b));
            total += footers.last().height;
        }
        double y = m_pageMm.height() - m_layout.page.margins.bottom() - total;
        for (Prepared& p : footers) {
            const double h = p.height;
            place(std::move(p), y);
            y += h;
        }
        m_scope = scope;
    }

    void newPage()
    {
        finishPage();
        startPage();
    }

    void numberPages()
    {
        const QString count = QString::number(m_doc.pageCount());
        for (int i = 0; i < m_doc.pageCount(); ++i) {
            const QString number = QString::number(i + 1);
            for (PageItem& item : m_doc.page(i)) {
                if (item.kind != PageItem::Text)
                    continue;
                item.text.replace(QChar(kPageMark), number);
                item.text.replace(QChar(kPagesMark), count);
            }
        }
    }

    // ---- data ------------------------------------------------------------------------------

    Snapshot snapshot(const QString& key, const DataSource& src) const
    {
        Snapshot s;
        for (const QString& f : m_fields.value(key))
            s.insert(f, src.value(f));
        return s;
    }

    void runData(const DataBand& data)
    {
        DataSource* src = source(data.source);
        const QString key = data.source.toUpper();
        m_overrides.remove(key);
        src->first();

        // Column headers stay with the first row rather than alone at the foot of a page.
        if (!src->eof()) {
            double needed = height(data.columnHeaders);
            for (const Band& d : data.details)
                if (holds(d.condition)) {
                    needed += prepare(d).height;
                    break;
                }
            if (m_y + needed > m_bottom + kEpsilon && m_y > m_bodyTop + kEpsilon)
                newPage();
        }
        for (const Band& b : data.columnHeaders)
            emitBand(b);
        m_repeatHeaders = &data.columnHeaders;

        const qsizetype levels = data.groups.size();
        QList<QVariant> groupKeys(levels);
        QList<Totals> groupTotals(levels);
        const QSet<QString> sums = m_sums.value(key);
        bool firstRow = true;
        Snapshot previous;

        auto closeGroups = [&](qsizetype from) {
            m_overrides.insert(key, previous); // the footer belongs to the rows above it
            for (qsizetype i = levels - 1; i >= from; --i) {
                m_scope = &groupTotals[i];
                for (const Band& b : data.groups[i].footers)
                    emitBand(b);
            }
            m_scope = nullptr;
            m_overrides.remove(key);
        };

        while (!src->eof()) {
            qsizetype level = firstRow ? 0 : levels;
            if (!firstRow)
                for (qsizetype i = 0; i < levels; ++i)
                    if (src->value(data.groups[i].field) != groupKeys[i]) {
                        level = i;
                        break;
                    }
            if (!firstRow && level < levels)
                closeGroups(level);
            for (qsizetype i = level; i < levels; ++i) {
                groupKeys[i] = src->value(data.groups[i].field);
                groupTotals[i].clear();
                m_scope = &groupTotals[i];
                for (const Band& b : data.groups[i].headers)
                    emitBand(b);
                m_scope = nullptr;
            }

            // The row counts in the totals once it is on its page, so that a page footer closed
            // by this row's page break does not count it yet.
            bool counted = false;
            auto count = [&] {
                if (std::exchange(counted, true))
                    return;
                QList<Totals*> scopes{&m_totals};
                for (Totals& t : groupTotals)
                    scopes.append(&t);
                for (Totals* t : scopes) {
                    ++(*t)[key].count;
                    for (const QString& f : sums)
                        (*t)[key + '.' + f].sum += moneyFromVariant(src->value(f));
                }
            };
            for (const Band& b : data.details)
                emitBand(b, count);
            count();

            previous = snapshot(key, *src);
            src->next();
            firstRow = false;
        }
        if (!firstRow)
            closeGroups(0);
        m_repeatHeaders = nullptr;
        // Later bands (a summary) read the source's last row, as it stood when it was printed.
        if (!firstRow)
            m_overrides.insert(key, previous);
    }

    const Layout& m_layout;
    const RunInputs& m_in;
    Document m_doc;
    QSizeF m_pageMm;
    double m_y = 0;
    double m_bodyTop = 0;
    double m_bottom = 0;
    const QList<Band>* m_repeatHeaders = nullptr;
    QHash<QString, Snapshot> m_overrides;
    QHash<QString, QSet<QString>> m_fields;
    QHash<QString, QSet<QString>> m_sums;
    Totals m_totals;
    const Totals* m_scope = nullptr;
    QHash<QString, QList<Segment>> m_parsed;
    QHash<QString, QImage> m_images;
    QHash<const Band*, bool> m_readsTotals;
};

} // namespace

Document renderLayout(const Layout& layout, const RunInputs& inputs)
{
    return Engine(layout, inputs).run();
}

} // namespace vorta::report::detail
