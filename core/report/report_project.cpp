/*
 * Turns layout XML into a ReportProject in two passes. The layouts of each file are first stored
 * as raw element trees under their trimmed, upper-cased names; then each tree is merged over its
 * base and its "with" layouts and built into a Layout. Since merging waits for the last file, a
 * layout can extend one that is read after it. Lookups by name trim and upper-case in the same
 * way, or they would miss the stored keys.
 */
#include "core/report/report_project.h"

#include "core/report/layout_reader.h"
#include "core/report/report_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace vorta::report {

using detail::XmlNode;

class ProjectLoader
{
public:
    void add(const QByteArray& xml, const QString& label)
    {
        for (XmlNode& node : detail::readLayouts(xml, label)) {
            const QString key = node.attribute("name").trimmed().toUpper();
            // "A" and "a" give the same key. Without this check the insert below would silently
            // replace the first layout.
            if (auto it = m_raw.constFind(key); it != m_raw.constEnd())
                throw ReportError(node.where() +
                                  QStringLiteral("l'état « %1 » est déjà défini (%2, ligne %3).")
                                      .arg(node.attribute("name"), it->file)
                                      .arg(it->line));
            m_raw.insert(key, node);
        }
    }

    // Builds every layout, even one that serves just as a base, so a single faulty layout fails
    // the whole load. The chain starts empty for each, while m_resolved is shared between them.
    ReportProject finish(const QString& folder)
    {
        ReportProject project;
        project.m_folder = folder;
        for (auto it = m_raw.constBegin(); it != m_raw.constEnd(); ++it) {
            QStringList chain;
            const XmlNode merged = resolve(it.key(), chain);
            project.m_layouts.insert(it.key(), detail::buildLayout(merged));
        }
        return project;
    }

private:
    // Lays the resolved base first, then the "with" layouts, then the layout's own elements, so
    // the later layer wins. The key must already be in m_raw.
    XmlNode resolve(const QString& key, QStringList& chain)
    {
        if (auto it = m_resolved.constFind(key); it != m_resolved.constEnd())
            return it.value();
        // operator[] would insert an empty node for an unknown key, so callers check first. As
        // nothing is inserted here, the reference stays valid through the recursion below.
        const XmlNode& node = m_raw[key];
        // With A extending B and B extending A, resolving A reaches A again with the chain A, B
        // and reports "A -> B -> A". A layout enters m_resolved only when complete, so the lookup
        // above cannot hide a loop.
        if (chain.contains(key))
            throw ReportError(node.where() +
                              QStringLiteral("héritage circulaire entre états : %1.")
                                  .arg((chain + QStringList{key}).join(QStringLiteral(" -> "))));
        chain.append(key);
        XmlNode base;
        base.tag = QStringLiteral("layout");
        const QString baseName = node.attribute("extends").trimmed();
        if (!baseName.isEmpty()) {
            if (!m_raw.contains(baseName.toUpper()))
                throw ReportError(node.where() +
                                  QStringLiteral("l'état « %1 » étend « %2 », que le projet ne contient pas.")
                                      .arg(node.attribute("name"), baseName));
            base = resolve(baseName.toUpper(), chain);
        }
        // "with": the own elements of other layouts of the family (not their bases) laid over the
        // base in the order named, before this layout's own elements: a member is a base plus the
        // options that other members already describe.
        for (const QString& mixinName : node.attribute("with").split(
                 QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts)) {
            // Names are split at commas and white space: "sans_logo, FRANCHISE" gives two, and a
            // name with a space inside cannot be given here.
            const QString mixinKey = mixinName.toUpper();
            if (!m_raw.contains(mixinKey))
                throw ReportError(
                    node.where() +
                    QStringLiteral("l'état « %1 » reprend « %2 », que le projet ne contient pas.")
                        .arg(node.attribute("name"), mixinName));
            if (mixinKey == key)
                throw ReportError(
                    node.where() +
                    QStringLiteral("l'état « %1 » se reprend lui-même.").arg(node.attribute("name")));
            // A copy, so the stored tree stays as read. Its attributes would replace the base's in
            // the merge, so they give way to this layout's name; its own "extends" and "with" are
            // not followed, so no loop can arise.
            XmlNode own = m_raw[mixinKey];
            own.attributes.clear();
            own.setAttribute("name", node.attribute("name"));
            base = detail::mergeLayouts(base, own);
        }
        chain.removeLast();
        XmlNode merged = detail::mergeLayouts(base, node);
        merged.setAttribute("extends", baseName);
        m_resolved.insert(key, merged);
        return merged;
    }

    QHash<QString, XmlNode> m_raw;
    QHash<QString, XmlNode> m_resolved;
};

ReportProject ReportProject::load(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw ReportError(QStringLiteral("The following reporting project does not exist:\n\"%1\"")
                              .arg(info.absoluteFilePath()));
    QStringList files;
    QString folder;
    if (info.isDir()) {
        QDir dir(info.absoluteFilePath());
        folder = dir.absolutePath();
        // Name order makes it predictable which of two layouts with the same name is reported as
        // the duplicate. Subfolders are not searched.
        for (const QString& f : dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name))
            files.append(dir.absoluteFilePath(f));
    } else {
        folder = info.absolutePath();
        files.append(info.absoluteFilePath());
    }
    ProjectLoader loader;
    for (const QString& f : files) {
        QFile file(f);
        if (!file.open(QIODevice::ReadOnly))
            throw ReportError(QStringLiteral("Impossible de lire le fichier d'états « %1 » : %2")
                                  .arg(f, file.errorString()));
        // The bare file name is the label, so that messages start like "casse.xml, ligne 2 : ".
        loader.add(file.readAll(), QFileInfo(f).fileName());
    }
    return loader.finish(folder);
}

ReportProject ReportProject::fromXml(const QByteArray& xml, const QString& folder)
{
    ProjectLoader loader;
    loader.add(xml, QStringLiteral("(texte)"));
    return loader.finish(folder);
}

bool ReportProject::contains(const QString& name) const
{
    return m_layouts.contains(name.trimmed().toUpper());
}

// The reference points into m_layouts and must not outlive the project.
const Layout& ReportProject::layout(const QString& name) const
{
    auto it = m_layouts.constFind(name.trimmed().toUpper());
    if (it == m_layouts.constEnd())
        throw ReportError(QStringLiteral("L'état « %1 » n'existe pas dans le projet d'états.").arg(name));
    return it.value();
}

QStringList ReportProject::layoutNames() const
{
    QStringList names;
    for (const Layout& l : m_layouts)
        names.append(l.name);
    // QHash has no defined order, so the names are sorted to give the same list each time.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

} // namespace vorta::report
