#pragma once
// The service model started as the tool starts it, over a drive root of the test's own,
// with stand-in classes for the 13 technical sections.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "service/model.hpp"
#include "testsupport/testsupport.hpp"

namespace svctest {

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Copies the generated product's file or folder into the drive root.
    void copy_from_product(const std::string& rel) const;
    std::filesystem::path root() const { return dir.path(); }
    testsupport::ScratchDir dir;

private:
    std::string m_oldRoot;
};

// "id1,id2,..." of an item's sections.
std::string section_ids(const svc::TServiceItem& item);

} // namespace svctest
