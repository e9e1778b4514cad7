// What the meeting prints before it begins: an attendance card (出席證) for each holder,
// several to an A4 page, with a Code 128 barcode of the account that the desk's scanner
// reads; and address labels (地址標籤) sorted by postcode for bulk mail.
#pragma once

#include "meeting/register_votes.h"

#include <QString>

#include <functional>
#include <vector>

class QPagedPaintDevice;

namespace regdisc {

// What every card says above the holder: the issuer and the meeting.
struct CardHeading {
    QString issuer;  // T01 測試公司
    QString meeting;  // 股東常會 2026-06-15
};

// The cards in the order given, eight to a page; false when the device cannot be painted
// on or a barcode cannot be made (`error` says which). `progress` counts the cards and
// throws WorkCancelled out when cancelled.
bool paintAttendanceCards(const CardHeading &heading, const std::vector<meeting::MailHolder> &holders,
                          std::int64_t unitsPerShare, QPagedPaintDevice &device, QString &error,
                          Progress &progress);

// The holders by postcode (then account), as labels print them.
std::vector<meeting::MailHolder> byPostcode(std::vector<meeting::MailHolder> holders);
// One label each in the order given, 3 × 8 to a page.
bool paintAddressLabels(const std::vector<meeting::MailHolder> &holders, QPagedPaintDevice &device,
                        Progress &progress);

// An A4 PDF file painted by `paint` through the safe outputs: written under a temporary
// name and put in place when whole; false with `error` when it could not be.
bool writePdfFile(const QString &path, const QString &title, bool replace,
                  const std::function<bool(QPagedPaintDevice &, QString &)> &paint, QString &error);

}  // namespace regdisc
