#pragma once
// Printing and zip helpers shared by the workbook tests.
#include "core/money/money.h"
#include "core/testing/qt_printers.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>
#include <gtest/gtest.h>
#include <zip.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace vorta::excel::test_support {

// Bytes of one part of a zip file; empty string when absent.
inline std::string zipPart(const QString& path, const char* part)
{
    int error = 0;
    zip_t* z = zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &error);
    if (!z)
        return {};
    std::string out;
    zip_stat_t st;
    if (zip_stat(z, part, 0, &st) == 0) {
        if (zip_file_t* f = zip_fopen(z, part, 0)) {
            out.resize(st.size);
            zip_fread(f, out.data(), st.size);
            zip_fclose(f);
        }
    }
    zip_discard(z);
    return out;
}

// Writes a zip file of the given parts (name, content).
inline void writeZip(const QString& path, const std::vector<std::pair<std::string, std::string>>& parts)
{
    int error = 0;
    zip_t* z = zip_open(path.toLocal8Bit().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, content] : parts) {
        zip_source_t* src = zip_source_buffer(z, content.data(), content.size(), 0);
        ASSERT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8), 0);
    }
    ASSERT_EQ(zip_close(z), 0);
}

} // namespace vorta::excel::test_support
