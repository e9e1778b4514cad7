// The meeting's reports as tables a person reads: the attendance list (出席簽到簿), every
// account present with how it attends, and the attendance summary (出席股數統計), the
// shares present by how they attend against the voting total. The command line writes
// them through the table writers; the desk prints them.
#pragma once

#include "meeting/meeting.h"
#include "output/table_writer.h"
#include "tools/stats_report.h"

#include <string>
#include <vector>

namespace regdisc::meeting {

// The title names the meeting and the disc; the summary lines say when the report was
// made; the tables are "attendance" (出席簽到簿) and "summary" (出席股數統計).
StatsReport meetingReport(const MeetingSettings &settings, const DiscBinding &binding,
                          const MeetingState &state, TextView madeAt);
StatsReport meetingReport(const Meeting &meeting);

// Both tables; the writer is finished. Throws OutputError.
void writeMeetingReport(const StatsReport &report, TableWriter &writer);
// The names of the tables writeMeetingReport writes, in order (a CSV file each).
std::vector<std::string> meetingReportTableNames();

}  // namespace regdisc::meeting
