#pragma once
// Reading layout files: the XML is first read into plain element trees, a layout that extends
// another is merged over its base element by element (matched by name), and only then is the
// merged tree turned into a Layout and checked. The format is described in docs/report-format.md.
#include "core/report/layout.h"

#include <QList>
#include <QString>
#include <utility>

namespace vorta::report::detail {

struct XmlNode
{
    QString tag;
    QList<std::pair<QString, QString>> attributes; // in file order
    QList<XmlNode> children;
    QString file;
    qint64 line = 0;

    QString attribute(const QString& name) const;
    bool hasAttribute(const QString& name) const;
    void setAttribute(const QString& name, const QString& value);
    void removeAttribute(const QString& name);
    // "where" part of a message: file and line.
    QString where() const;
};

// The <layout> elements of one file (its root is <layout> or <layouts>). Throws ReportError on
// malformed XML or on an element or attribute the format does not have.
QList<XmlNode> readLayouts(const QByteArray& xml, const QString& fileLabel);

// `derived` laid over `base`: attributes replace the base's, named children merge with the base's
// child of the same kind and name, other children are added (before the sibling named by their
// "before" attribute, else at the end), and <hide> removes what it names.
XmlNode mergeLayouts(const XmlNode& base, const XmlNode& derived);

// The layout of a merged <layout> element; throws ReportError on values it cannot read.
Layout buildLayout(const XmlNode& layoutNode);

} // namespace vorta::report::detail
