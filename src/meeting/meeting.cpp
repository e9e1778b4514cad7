/*
 * Creates, copies and opens a meeting store bound to one disc's shareholder register, and records
 * what the desks do: check-ins, undos and electronic votes. create computes a DiscBinding from
 * RegisterVotes: the register total, the shares without vote and the register's fingerprint. It
 * writes the store either directly on a server or into an OutputFile's temporary path that is then
 * committed. open refuses a disc whose issuer, data date or fingerprint differ from the binding,
 * then load rebuilds a MeetingState by replaying the stored events. Every write follows the same
 * order: beginWrite, refresh, refusal check, append, commit, and only then apply to state_, so a
 * failed write leaves state_ as it was.
 */
#include "meeting/meeting.h"
#include "disc/data_folder.h"

#include "engine/display_rules.h"
#include "output/output_file.h"

#include <QDateTime>

#include <set>

namespace regdisc::meeting {

namespace {

// The local time as text to the second; record and importElectronicVotes stamp it on each event
// they store.
Text now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdU16String();
}

Text trimmed(TextView text)
{
    return Text(trimBoth(text));
}

// "王小明（帳號 0000123）".
Text who(const HolderAccount &h)
{
    return h.name + u"（帳號 " + h.account + u"）";
}

// One account of the register: its records' shares together (an account has one record
// on a sound register; should it have more, they are all its shares).
HolderAccount accountOf(const Lookup &lookup)
{
    // front() needs at least one record; every caller calls this only after the lookup's outcome
    // is Found. For example, records of 300 and 200 give one account of 500 shares under the first
    // record's name and number.
    HolderAccount h = lookup.accounts.front();
    for (size_t i = 1; i < lookup.accounts.size(); ++i)
        h.shares += lookup.accounts[i].shares;
    return h;
}

// Unreadable keeps the reader's own message; every other outcome that is not Found is reported as
// not on the register. The answer carries only the typed account, since no record was found.
DeskAnswer refusedByRegister(const Lookup &lookup, TextView account)
{
    DeskAnswer answer;
    if (lookup.outcome == Lookup::Unreadable) {
        answer.outcome = DeskAnswer::Unreadable;
        answer.message = u"無法讀取：" + lookup.message;
    } else {
        answer.outcome = DeskAnswer::NotOnRegister;
        answer.message = u"帳號 " + Text(account) + u" 不在股東名冊";
    }
    answer.holder.account = Text(account);
    return answer;
}

}  // namespace

// None, and any value outside the listed cases, falls out of the switch and reads 未出席.
Text attendanceText(Attendance how)
{
    switch (how) {
    case Attendance::InPerson:
        return u"本人";
    case Attendance::Proxy:
        return u"代理人";
    case Attendance::Electronic:
        return u"電子投票";
    case Attendance::None:
        break;
    }
    return u"未出席";
}

// Units are hundredths of a share when unitsPerShare is 100. For example, 12345 gives whole 123
// and part 45, so the text is formatCount(123) + ".45"; a part of 5 is padded to "05". For -5,
// whole is 0 and carries no sign, so the "-" is added by hand, giving "-0.05". When whole is
// nonzero, formatCount supplies the sign and part is taken as its absolute value.
Text sharesText(std::int64_t units, std::int64_t unitsPerShare)
{
    if (unitsPerShare <= 1)
        return formatCount(units);
    const std::int64_t whole = units / unitsPerShare, part = std::abs(units % unitsPerShare);
    Text fraction = QString::number(part).rightJustified(2, u'0').toStdU16String();
    return (units < 0 && whole == 0 ? u"-" : u"") + formatCount(whole) + u"." + fraction;
}

// 1234 hundredths give "12.34%".
Text percentText(std::int64_t hundredths)
{
    return QString::asprintf("%lld.%02lld%%", static_cast<long long>(hundredths / 100),
                             static_cast<long long>(hundredths % 100))
        .toStdU16String();
}

// An account listed twice in withoutVote is counted once, because seen skips repeats. Any listed
// account that the register does not hold fails the whole creation. The fingerprint is stored so
// that a later open can refuse a disc whose register has changed. Both paths end in open(), which
// reads the new store back and checks it exactly as any later open does.
std::unique_ptr<Meeting> Meeting::create(const std::filesystem::path &file, const Disc &disc,
                                         const MeetingSettings &settings, Progress &progress, Text &error)
{
    RegisterVotes votes(disc);
    if (!votes.usable()) {
        error = votes.message();
        return nullptr;
    }
    DiscBinding binding;
    binding.issuer = disc.info().baseName;
    binding.securityName = Text(trimEnd(disc.info().securityName));
    binding.dataDate = disc.info().dataDate;
    binding.discFolder = disc.folderText();
    binding.unitsPerShare = votes.unitsPerShare();
    // Sums the whole register into registerTotal and records, reporting through progress; a
    // failure leaves its reason in error.
    if (!votes.total(binding.registerTotal, binding.records, progress, error))
        return nullptr;
    std::set<Text> seen;
    for (const Text &account : settings.withoutVote) {
        if (!seen.insert(account).second)
            continue;
        const Lookup found = votes.byAccount(account);
        if (found.outcome != Lookup::Found) {
            error = u"無表決權的" + refusedByRegister(found, account).message;
            return nullptr;
        }
        binding.sharesWithoutVote += accountOf(found).shares;
    }
    binding.fingerprint = votes.fingerprint();
    if (MeetingStore::isServer(file)) {
        // On a server the meeting appears whole at the commit of its one transaction.
        MeetingStore store;
        if (!store.openFile(file, true, error) || !store.create(settings, binding, error))
            return nullptr;
        return open(file, disc, error);
    }
    try {
        OutputOptions options;
        options.replace = false;  // a meeting is never replaced
        options.inputs = discFolders(disc.folderText());
        OutputFile out(file, options);
        {
            MeetingStore store;
            if (!store.openFile(out.temporaryPath(), true, error) || !store.create(settings, binding, error))
                return nullptr;
        }
        out.commit();
    } catch (const OutputError &e) {
        error = fromUtf8(e.what());
        return nullptr;
    }
    return open(file, disc, error);
}

// Reads the settings, the binding and every event from sequence 0 onward, then writes a new
// meeting holding all of them; events returns how many there were. A server target gets them in
// one create call. A file target is built under the OutputFile's temporary path and committed, as
// in create, and the source is named as an input only when it is a file.
bool Meeting::copy(const std::filesystem::path &from, const std::filesystem::path &to, std::int64_t &events,
                   Text &error)
{
    MeetingStore source;
    MeetingSettings settings;
    DiscBinding binding;
    std::vector<Event> all;
    if (!source.openFile(from, false, error) || !source.read(settings, binding, error) ||
        !source.eventsAfter(0, all, error))
        return false;
    source.close();
    events = static_cast<std::int64_t>(all.size());
    if (MeetingStore::isServer(to)) {
        MeetingStore target;
        return target.openFile(to, true, error) && target.create(settings, binding, error, all);
    }
    try {
        OutputOptions options;
        options.replace = false;  // a meeting is never replaced
        if (!MeetingStore::isServer(from))
            options.inputs = {from};
        OutputFile out(to, options);
        {
            MeetingStore target;
            if (!target.openFile(out.temporaryPath(), true, error) ||
                !target.create(settings, binding, error, all))
                return false;
        }
        out.commit();
    } catch (const OutputError &e) {
        error = fromUtf8(e.what());
        return false;
    }
    return true;
}

// Reads only the settings and the binding and returns the disc folder recorded at creation; no
// Disc is needed and nothing is checked against one.
bool Meeting::discFolderOf(const std::filesystem::path &file, Text &folder, Text &error)
{
    MeetingStore store;
    MeetingSettings settings;
    DiscBinding binding;
    if (!store.openFile(file, false, error) || !store.read(settings, binding, error))
        return false;
    folder = binding.discFolder;
    return true;
}

// Checks run in order: issuer and data date against the disc, then whether the register is usable,
// then its fingerprint against the one stored at creation. Only after all three pass are the
// events replayed. The security name appears in the messages but is not compared.
std::unique_ptr<Meeting> Meeting::open(const std::filesystem::path &file, const Disc &disc, Text &error)
{
    std::unique_ptr<Meeting> meeting(new Meeting(disc));
    if (!meeting->store_.openFile(file, false, error) ||
        !meeting->store_.read(meeting->settings_, meeting->binding_, error))
        return nullptr;
    const DiscBinding &b = meeting->binding_;
    const Text meetingDisc = b.issuer + u" " + b.securityName + u" 資料日期 " + b.dataDate;
    const Text thisDisc = disc.info().baseName + u" " + Text(trimEnd(disc.info().securityName)) +
                          u" 資料日期 " + disc.info().dataDate;
    if (b.issuer != disc.info().baseName || b.dataDate != disc.info().dataDate) {
        error = meeting->store_.where() + u" 是 " + meetingDisc + u" 的光碟所準備；" + disc.folderText() +
                u" 是 " + thisDisc + u" 的光碟，不能用於這次股東會";
        return nullptr;
    }
    if (!meeting->register_.usable()) {
        error = meeting->register_.message();
        return nullptr;
    }
    if (meeting->register_.fingerprint() != b.fingerprint) {
        error = meeting->store_.where() + u" 是 " + meetingDisc + u" 的光碟所準備；" + disc.folderText() +
                u" 的股東名冊與當時不同，不能用於這次股東會";
        return nullptr;
    }
    if (!meeting->load(error))
        return nullptr;
    return meeting;
}

// The state is built from the votes that count (votingTotal of the register total and the shares
// without vote) and the two account sets, then filled by refresh. The running totals kept by apply
// must then equal a recount from the applied presences, or the store is rejected.
bool Meeting::load(Text &error)
{
    state_ = std::make_unique<MeetingState>(
        votingTotal(binding_.registerTotal, binding_.sharesWithoutVote), binding_.unitsPerShare,
        std::set<Text>(settings_.withoutVote.begin(), settings_.withoutVote.end()),
        std::set<Text>(settings_.exemptProxies.begin(), settings_.exemptProxies.end()));
    if (!refresh(error))
        return false;
    if (!(state_->recount() == state_->totals())) {
        error = store_.where() + u"：重新計算的出席股數與紀錄不符";
        return false;
    }
    return true;
}

// Reads only the events after the last one state_ has applied, and checks each with refusal before
// applying it. It stops at the first contradiction, named by its seq; the events before it stay
// applied.
bool Meeting::refresh(Text &error)
{
    std::vector<Event> events;
    if (!store_.eventsAfter(state_->lastEvent(), events, error))
        return false;
    for (const Event &e : events) {
        if (const std::optional<Text> refusal = state_->refusal(e)) {
            error = store_.where() + u"：第 " + formatCount(e.seq) + u" 筆紀錄與先前的紀錄矛盾（" + *refusal +
                    u"）";
            return false;
        }
        state_->apply(e);
    }
    return true;
}

// Clears all first, then fills it with every stored event from sequence 0 onward.
bool Meeting::events(std::vector<Event> &all, Text &error)
{
    all.clear();
    return store_.eventsAfter(0, all, error);
}

// Under the write lock, refresh first applies whatever other desks committed, so the refusal check
// and the next seq both see the latest state. Every failure rolls the transaction back. state_ is
// changed only after commit succeeds.
DeskAnswer Meeting::record(Event &event)
{
    DeskAnswer answer;
    answer.holder = event.holder;
    Text error;
    if (!store_.beginWrite(error) || !refresh(error)) {
        store_.rollback();
        answer.outcome = DeskAnswer::NotStored;
        answer.message = u"未記錄：" + error;
        return answer;
    }
    if (const std::optional<Text> refusal = state_->refusal(event)) {
        store_.rollback();
        const Presence *earlier = state_->find(event.holder.account);
        if (earlier)
            answer.earlier = *earlier;
        answer.how = earlier ? earlier->how() : Attendance::None;
        // These two refusal texts mean the holder is already counted; any other refusal is a plain
        // refusal.
        answer.outcome = *refusal == u"已報到" || *refusal == u"已電子投票" ? DeskAnswer::AlreadyPresent
                                                                            : DeskAnswer::Refused;
        answer.message = who(event.holder) + u" " + *refusal;
        // Only a repeated check-in against an earlier attending presence gets the time, desk and
        // way of the first check-in.
        if (earlier && earlier->attends && event.kind == EventKind::CheckIn)
            answer.message +=
                u"：" + earlier->at + u" 於報到處 " + earlier->desk + u" 以" +
                attendanceText(earlier->byProxy ? Attendance::Proxy : Attendance::InPerson) +
                (earlier->byProxy ? u" " + earlier->proxyName + u"（" + earlier->proxyId + u"）" : u"") +
                u"報到，不重複計算";
        return answer;
    }
    event.at = now();
    event.seq = state_->lastEvent() + 1;  // every event before it was read under the lock
    if (!store_.append(event, error) || !store_.commit(error)) {
        store_.rollback();
        answer.outcome = DeskAnswer::NotStored;
        answer.message = u"未記錄：" + error;
        return answer;
    }
    state_->apply(event);
    answer.outcome = DeskAnswer::Counted;
    const Presence *now = state_->find(event.holder.account);
    answer.how = now ? now->how() : Attendance::None;
    return answer;
}

// Only counted answers get the longer message below; the register's and record's own refusals are
// returned as they are. The proxy's name and id are trimmed, and the id's ASCII lower-case letters
// are upper-cased, so "a123" is stored as "A123".
DeskAnswer Meeting::checkIn(TextView typed, const std::optional<Proxy> &proxy, const DeskOperator &desk)
{
    const Text account = trimmed(typed);
    const Lookup found = register_.byAccount(account);
    if (found.outcome != Lookup::Found)
        return refusedByRegister(found, account);
    Event event;
    event.kind = EventKind::CheckIn;
    event.desk = desk.desk;
    event.operatorName = desk.operatorName;
    event.holder = accountOf(found);
    if (proxy) {
        event.byProxy = true;
        event.proxyName = trimmed(proxy->name);
        event.proxyId = trimmed(proxy->id);
        // IDs are kept as the register keeps them: upper-case letters.
        for (char16_t &c : event.proxyId)
            if (c >= u'a' && c <= u'z')
                c = static_cast<char16_t>(c - u'a' + u'A');
    }
    DeskAnswer answer = record(event);
    if (!answer.counted())
        return answer;
    // The counted check-in was just applied, so the account's presence is looked up without a null
    // check.
    const Presence &p = *state_->find(event.holder.account);
    const Text shares = sharesText(p.holder.shares, binding_.unitsPerShare);
    answer.message = u"報到完成：" + who(p.holder) + u" " + shares + u" 股，";
    switch (p.how()) {
    case Attendance::Proxy: {
        answer.message += u"代理人 " + p.proxyName + u"（" + p.proxyId + u"）出席";
        if (p.electronic)
            answer.message += u"，代理人出席優先於電子投票";
        // at() needs a group for this id; the check-in applied just before this is what puts the
        // proxy into proxies().
        const ProxyGroup &g = state_->proxies().at(p.proxyId);
        const ProxyCount count =
            countForProxy(g.represented, g.holders, state_->totals().cap, state_->exempt(p.proxyId));
        if (count.over > 0)
            answer.message += u"；此代理人代理 " + formatCount(g.holders) + u" 戶共 " +
                              sharesText(g.represented, binding_.unitsPerShare) +
                              u" 股，超過表決權總數 3%（" +
                              sharesText(state_->totals().cap, binding_.unitsPerShare) + u" 股）的 " +
                              sharesText(count.over, binding_.unitsPerShare) + u" 股不計入";
        break;
    }
    case Attendance::Electronic:
        answer.message += u"已電子投票，以電子投票為準，股數不重複計算";
        break;
    default:
        answer.message += u"本人出席";
    }
    if (p.withoutVote)
        answer.message += u"；此帳號的股份無表決權";
    return answer;
}

// A reason that is blank after trimming returns at once without touching the store. The presence
// is looked up after a refresh so that its holder and check-in number are current. An account with
// no presence still produces an Undo event (holder with only the account, undoes 0), and record's
// refusal check decides it.
DeskAnswer Meeting::undo(TextView typed, TextView reason, const DeskOperator &desk)
{
    const Text account = trimmed(typed);
    DeskAnswer answer;
    answer.holder.account = account;
    if (trimmed(reason).empty()) {
        answer.message = u"撤銷報到須填寫原因";
        return answer;
    }
    Text error;
    if (!refresh(error)) {
        answer.outcome = DeskAnswer::NotStored;
        answer.message = u"未記錄：" + error;
        return answer;
    }
    const Presence *p = state_->find(account);
    Event event;
    event.kind = EventKind::Undo;
    event.desk = desk.desk;
    event.operatorName = desk.operatorName;
    event.holder = p ? p->holder : HolderAccount{account, {}, {}, 0};
    event.reason = trimmed(reason);
    event.undoes = p ? p->checkIn : 0;
    answer = record(event);
    if (answer.counted())
        answer.message = u"已撤銷 " + who(event.holder) + u" 的報到：" + event.reason;
    return answer;
}

// Imports a single account. A store failure becomes NotStored, and a refusal is returned as the
// import made it. Otherwise the vote was applied, so the presence of the trimmed account exists.
DeskAnswer Meeting::electronicVote(TextView typed, const DeskOperator &desk)
{
    ImportAnswer answer = importElectronicVotes({Text(typed)}, desk);
    if (!answer.stored) {
        DeskAnswer failed;
        failed.outcome = DeskAnswer::NotStored;
        failed.message = answer.message;
        return failed;
    }
    if (!answer.refused.empty())
        return answer.refused.front();
    DeskAnswer counted;
    counted.outcome = DeskAnswer::Counted;
    const Presence *p = state_->find(trimmed(typed));
    counted.holder = p->holder;
    counted.how = p->how();
    counted.message = u"已列入電子投票：" + who(p->holder);
    return counted;
}

// Register lookups run before the lock is taken; only the state checks and appends happen inside
// the transaction. refusals is indexed by list position, so the refused answers come out in list
// order whether the register or the state refused them. For example, with [A, A] and A not yet
// present, the first A is stored with seq last+1 and the second is refused by trial, giving
// counted 1.
Meeting::ImportAnswer Meeting::importElectronicVotes(const std::vector<Text> &accounts,
                                                     const DeskOperator &desk)
{
    ImportAnswer answer;
    // The register first, outside the write lock; then every vote the state accepts, in
    // one transaction.
    std::vector<Event> events;
    std::vector<size_t> order;  // of each event, in the list
    std::vector<std::optional<DeskAnswer>> refusals(accounts.size());
    for (size_t i = 0; i < accounts.size(); ++i) {
        const Text account = trimmed(accounts[i]);
        const Lookup found = register_.byAccount(account);
        if (found.outcome != Lookup::Found) {
            refusals[i] = refusedByRegister(found, account);
            continue;
        }
        Event e;
        e.kind = EventKind::ElectronicVote;
        e.desk = desk.desk;
        e.operatorName = desk.operatorName;
        e.holder = accountOf(found);
        events.push_back(std::move(e));
        order.push_back(i);
    }
    Text error;
    // Rolls back and returns a copy of answer marked as not stored; any failure before commit
    // leaves state_ untouched.
    const auto notStored = [&](Text why) {
        store_.rollback();
        answer.stored = false;
        answer.message = u"未記錄：" + why;
        return answer;
    };
    if (!store_.beginWrite(error) || !refresh(error))
        return notStored(error);
    // A copy of the state takes the votes as they are appended, so that a vote twice in
    // the list is refused the second time and the state itself changes only once stored.
    MeetingState trial = *state_;
    std::vector<Event> stored;
    // Every vote of one import carries the same time stamp.
    const Text at = now();
    for (size_t k = 0; k < events.size(); ++k) {
        Event &e = events[k];
        if (const std::optional<Text> refusal = trial.refusal(e)) {
            DeskAnswer r;
            r.outcome = DeskAnswer::AlreadyPresent;
            r.holder = e.holder;
            r.message = who(e.holder) + u" " + *refusal;
            refusals[order[k]] = r;
            continue;
        }
        e.at = at;
        e.seq = trial.lastEvent() + 1;
        if (!store_.append(e, error))
            return notStored(error);
        trial.apply(e);
        stored.push_back(e);
    }
    // Only after a successful commit are the stored votes applied to the real state, in the order
    // they were appended.
    if (!store_.commit(error))
        return notStored(error);
    for (const Event &e : stored)
        state_->apply(e);
    answer.counted = static_cast<std::int64_t>(stored.size());
    for (std::optional<DeskAnswer> &r : refusals)
        if (r)
            answer.refused.push_back(std::move(*r));
    return answer;
}

}  // namespace regdisc::meeting
