// The sample disc: synthetic but realistic holders (Taiwanese names and companies, ID
// numbers with valid check digits, ROC dates, addresses with full-width digits), pledges,
// court deposits and court-auction accounts linking them. Every data set's fields are
// filled by what they hold (FieldSpec::meaning), so one generator serves all fourteen.
//
// The parts, in namespace regdisc::sample: the random draws (sample_random.h), the people
// and institutions (sample_people), the holder register's holders and holdings
// (sample_register), the fill plan of each field (sample_fill), the data sets' sizes and
// the listings (sample_populations), the writing thread (background_writer), and the two
// discs written from them: a new one (new_disc) and the next book closure of one
// (later_disc).
#include "writer/sample_disc.h"

#include "writer/later_disc.h"
#include "writer/new_disc.h"
#include "writer/sample_populations.h"

namespace regdisc {

void writeSampleDisc(const std::filesystem::path &folder, SampleOptions options)
{
    if (!options.after.empty()) {
        sample::writeLaterDisc(folder, options);
        return;
    }
    sample::checkPopulations(options.records);
    sample::writeNewDisc(folder, options);
}

}  // namespace regdisc
