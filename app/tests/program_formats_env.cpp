// The program's number and date conventions for the widget tests, as main() sets them at start-up.
#include "app/program_formats.h"

#include <gtest/gtest.h>

namespace {

class ProgramFormats : public ::testing::Environment
{
public:
    void SetUp() override { vorta::applyProgramFormats(); }
};

const auto* const kProgramFormats = ::testing::AddGlobalTestEnvironment(new ProgramFormats);

} // namespace
