// The trailer records: found by the trailer's main object, tyre positions only from an
// initialised record and for tyres 0 and 1.
#include <gtest/gtest.h>

#include "game/cars/car_objects.hpp"
#include "game/cars/trailers.hpp"
#include "quorsupport/assert.hpp"
#include "testsupport/testsupport.hpp"

namespace {

class Trailers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Turns the assertions of get_trailer_tyre_position into exceptions, whose text
        // raised_text can then hand back.
        SetAssertHandler(ThrowAssertion);
        trailer_records().clear();
    }
    void TearDown() override { trailer_records().clear(); }
};

TEST_F(Trailers, FoundByTheirObjectAndAskedOnlyForTheirTwoTyres)
{
    EXPECT_EQ(find_trailer(7), -1) << "no records";
    TrailerRecord r;
    r.object = 7;
    r.tyres[0] = {1, 2, 3};
    r.tyres[1] = {4, 5, 6};
    // A default record goes in first, so the right answer is index 1 and a search that just
    // returns the first record fails. It also has to stay unfound when -1 is asked for.
    trailer_records().push_back(TrailerRecord{});
    trailer_records().push_back(r);
    EXPECT_EQ(find_trailer(7), 1);
    EXPECT_EQ(find_trailer(-1), -1);
    EXPECT_EQ(find_trailer(3), -1);

    const auto text = [](const TrailerRecord& t, int tyre) {
        return testsupport::raised_text<CQuorException>([&] { get_trailer_tyre_position(t, tyre); });
    };
    // Tyre 0 is a legal index, so the missing initialisation is what raises this text.
    EXPECT_NE(text(r, 0).find("Tyre position requested from unitialized trailer"), std::string::npos);
    r.initialised = true;
    // The two nearest illegal indices, one on each side of 0 and 1.
    for (int tyre : {-1, 2})
        EXPECT_NE(text(r, tyre).find("Illegal tyre index (" + std::to_string(tyre) + ") requested"), std::string::npos);
    EXPECT_EQ(get_trailer_tyre_position(r, 1).y, 5.0f);
    EXPECT_EQ(get_trailer_tyre_position(r, 0).x, 1.0f);
}

} // namespace
