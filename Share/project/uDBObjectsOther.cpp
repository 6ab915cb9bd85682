/*
 * Implements the lookups, numbering, sorting and deletion of the project's auxiliary record lists
 * (phases, price analyses, notes, replacements, machine links, audit links, documents and blobs),
 * and a binary price-analysis stream. Price-analysis rows of both list kinds go through
 * TPrcAnalStreamRow: FillCommon and TakeCommon copy the shared fields, EncodePrcAnalStream and
 * DecodePrcAnalStream turn rows into little-endian bytes and back, and the zip variants wrap that
 * raw stream. TParamXMJJ walks its tree of sub-items recursively to renumber sequences, IDs and
 * FBID. TJXDE keeps its related items as a sorted pointer vector searched by bisection.
 */
#include "Share/project/uDBObjectsOther.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "Share/platform/TextCodec.h"
#include "Share/storage/uZipStream.h"

namespace sharert {


// ---------------------------------------------------------------------------------------------
// Property tables

// ---------------------------------------------------------------------------------------------
// Phases

TPrjPhase* TPrjPhaseList::Get_PrjPhase(int32_t Id) const {
  return FirstThat([&](const TPrjPhase& r) { return r.ID == Id; });
}

TPrjPhaseXMJJ* TPrjPhaseXMJJList::GetPhaseXMJJ(int32_t PhaseId, int32_t XmjjId) const {
  return FirstThat([&](const TPrjPhaseXMJJ& r) { return r.PhaseID == PhaseId && r.XMJJ_ID == XmjjId; });
}

TPrjPhaseGLJHZ* TPrjPhaseGLJHZList::GetPhaseGLJHZ(int32_t PhaseId, std::string_view Code, int32_t Gyf) const {
  // The code is compared exactly, case included, unlike the case-blind lookups of the summary
  // list.
  return FirstThat([&](const TPrjPhaseGLJHZ& r) { return r.PhaseId == PhaseId && r.GLJBH == Code && r.GYF == Gyf; });
}

TPrjPhaseFeeFile* TPrjPhaseFeeFileList::GetPhaseFeeFile(int32_t PhaseId, int32_t FeeFileId, int32_t Id) const {
  return FirstThat(
      [&](const TPrjPhaseFeeFile& r) { return r.PhaseID == PhaseId && r.FeeFileID == FeeFileId && r.ID == Id; });
}

// ---------------------------------------------------------------------------------------------
// Price-analysis stream

namespace {

// The largest count one length byte can announce; text is cut to this many GBK bytes before it is
// written.
constexpr size_t kShortStringBytes = 255;

// Appends fields to a string the caller owns and keeps by reference, so that string must outlive
// the writer.
class TPrcAnalWriter {
public:
  explicit TPrcAnalWriter(std::string& Out) : out_(Out) {}
  void U8(uint8_t v) { out_.push_back(char(v)); }
  // Low byte first: 0x1234 is written as 0x34, then 0x12.
  void U16(uint16_t v) {
    U8(uint8_t(v));
    U8(uint8_t(v >> 8));
  }
  void I32(int32_t v) {
    auto u = uint32_t(v);
    for (int i = 0; i < 4; ++i) U8(uint8_t(u >> (8 * i)));
  }
  // The double's 64-bit pattern goes out least significant byte first, just like the integers.
  void F64(double v) {
    uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    for (int i = 0; i < 8; ++i) U8(uint8_t(u >> (8 * i)));
  }
  // The length byte comes before the bytes it counts; the cut by CutToGbkBytes exists so that
  // count fits into U8.
  void ShortString(const std::string& Utf8) {
    std::string gbk = Utf8ToGbk(CutToGbkBytes(Utf8, kShortStringBytes));
    U8(uint8_t(gbk.size()));
    out_ += gbk;
  }

private:
  std::string& out_;
};

// Reads fields while they fit in the bytes left; Ok() turns false at the first that does not.
class TPrcAnalReader {
public:
  explicit TPrcAnalReader(std::string_view Bytes) : b_(Bytes) {}
  bool AtEnd() const { return pos_ >= b_.size(); }
  bool Ok() const { return ok_; }
  size_t Position() const { return pos_; }
  // A failed read gives 0 and leaves the position where it was.
  uint8_t U8() {
    if (!Take(1)) return 0;
    return uint8_t(b_[pos_ - 1]);
  }
  uint16_t U16() {
    if (!Take(2)) return 0;
    // Reverses U16: the bytes 0x34, 0x12 read back as 0x1234.
    return uint16_t(Byte(pos_ - 2) | Byte(pos_ - 1) << 8);
  }
  int32_t I32() {
    if (!Take(4)) return 0;
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= uint32_t(Byte(pos_ - 4 + size_t(i))) << (8 * i);
    return int32_t(u);
  }
  double F64() {
    if (!Take(8)) return 0;
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= uint64_t(Byte(pos_ - 8 + size_t(i))) << (8 * i);
    double v;
    std::memcpy(&v, &u, sizeof v);
    return v;
  }
  std::string ShortString() {
    // If the length byte is missing, ok_ is already false, so the Take below fails and the result
    // is empty.
    size_t n = U8();
    if (!Take(n)) return std::string();
    return GbkToUtf8(b_.substr(pos_ - n, n));
  }

private:
  uint32_t Byte(size_t i) const { return uint8_t(b_[i]); }
  // Written as n > size - pos so pos + n cannot overflow; pos never passes size. Once ok_ is
  // false, every later Take fails too, so reading never resumes after a short field.
  bool Take(size_t n) {
    if (!ok_ || n > b_.size() - pos_) {
      ok_ = false;
      return false;
    }
    pos_ += n;
    return true;
  }
  std::string_view b_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace

// An empty row list gives empty bytes with no header, which DecodePrcAnalStream reads back as no
// rows. Only version 2 and later add ID, PID and TariffExpr; the decoder accepts only versions 1
// and 2.
std::string EncodePrcAnalStream(const std::vector<TPrcAnalStreamRow>& Rows, uint16_t Version) {
  std::string out;
  if (Rows.empty()) return out;
  TPrcAnalWriter w(out);
  w.U16(kPrcAnalStreamMagic);
  w.U16(Version);
  for (const TPrcAnalStreamRow& r : Rows) {
    w.ShortString(r.OrderCode);
    w.ShortString(r.ResourceCode);
    w.ShortString(r.FeeName);
    w.ShortString(r.UnitStr);
    w.ShortString(r.Comment);
    w.U8(r.Visible ? 1 : 0);
    w.ShortString(r.VarCode);
    w.ShortString(r.CalExpr);
    w.F64(r.Tariff);
    w.F64(r.Fee);
    if (Version >= 2) {
      w.I32(r.ID);
      w.I32(r.PID);
      w.ShortString(r.TariffExpr);
    }
  }
  return out;
}

// Empty bytes give no rows. Fewer than two header bytes throws, and so does a version other than 1
// or 2. A wrong magic value quietly gives no rows.
std::vector<TPrcAnalStreamRow> DecodePrcAnalStream(std::string_view Bytes) {
  std::vector<TPrcAnalStreamRow> rows;
  if (Bytes.empty()) return rows;
  TPrcAnalReader r(Bytes);
  uint16_t magic = r.U16();
  if (!r.Ok()) throw Exception("价格分析数据已损坏：数据头不完整");
  if (magic != kPrcAnalStreamMagic) return rows;
  uint16_t version = r.U16();
  if (!r.Ok()) throw Exception("价格分析数据已损坏：数据头不完整");
  if (version != 1 && version != 2)
    throw Exception("价格分析数据已损坏：无法识别的版本 " + std::to_string(version));
  // A row with every string empty takes 7 length bytes, 1 Visible byte and 16 bytes of doubles, 24
  // in all; version 2 adds 4 + 4 + 1, for 33.
  while (!r.AtEnd()) {
    TPrcAnalStreamRow row;
    row.OrderCode = r.ShortString();
    row.ResourceCode = r.ShortString();
    row.FeeName = r.ShortString();
    row.UnitStr = r.ShortString();
    row.Comment = r.ShortString();
    row.Visible = r.U8() != 0;
    row.VarCode = r.ShortString();
    row.CalExpr = r.ShortString();
    row.Tariff = r.F64();
    row.Fee = r.F64();
    if (version == 2) {
      row.ID = r.I32();
      row.PID = r.I32();
      row.TariffExpr = r.ShortString();
    }
    if (!r.Ok()) break;  // a row cut short at the end is dropped
    rows.push_back(std::move(row));
  }
  return rows;
}

namespace {

// ResourceCode is not set here: the TXMJJ_PrcAnalList saver fills it from GLJBH, and the
// TPriceAnalList saver leaves it unset.
template <class R> void FillCommon(TPrcAnalStreamRow& s, const R& r) {
  s.OrderCode = r.OrderCode;
  s.FeeName = r.FeeName;
  s.UnitStr = r.UnitStr;
  s.Comment = r.Comment;
  s.Visible = r.Visible;
  s.VarCode = r.VarCode();
  s.CalExpr = r.CalExpr();
  s.Tariff = r.Tariff();
  s.Fee = r.Fee();
  s.ID = r.ID;
  s.PID = r.PID;
  s.TariffExpr = r.TariffExpr();
}

// Rows decoded from version 1 keep the ID, PID and TariffExpr of a default-constructed
// TPrcAnalStreamRow.
template <class R> void TakeCommon(R& r, const TPrcAnalStreamRow& s) {
  r.OrderCode = s.OrderCode;
  r.FeeName = s.FeeName;
  r.UnitStr = s.UnitStr;
  r.Comment = s.Comment;
  r.Visible = s.Visible;
  r.SetVarCode(s.VarCode);
  r.SetCalExpr(s.CalExpr);
  r.SetTariff(s.Tariff);
  r.SetFee(s.Fee);
  r.ID = s.ID;
  r.PID = s.PID;
  r.SetTariffExpr(s.TariffExpr);
}

void WriteWholeStream(TStream& Stream, const std::string& Bytes) {
  // Truncating first means shorter data replaces the old content instead of leaving its tail
  // behind.
  Stream.SetSize(0);
  Stream.Seek(0, SeekOrigin::Begin);
  Stream.WriteBuffer(Bytes.data(), Bytes.size());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TPriceAnalList, TPrcAnalMng

TPriceAnal* TPriceAnalList::Get_PriceAnal(int32_t Id) const {
  return FirstThat([&](const TPriceAnal& r) { return r.ID == Id; });
}

TPriceAnal* TPriceAnalList::FindPriceAnal(std::string_view Code) const {
  return FirstThat([&](const TPriceAnal& r) { return SameText(r.VarCode(), Code); });
}

void TPriceAnalList::SortbySequence() {
  if (Count() > 1) SortByProp("Sequence");
}

// Returning on self-assignment matters because Clear would otherwise destroy the source. A
// negative PriceAnalysisID keeps each clone's own ID. The unique_ptr owns each clone until Insert
// hands it to the list.
void TPriceAnalList::Assign(const TPriceAnalList& Other, int32_t PriceAnalysisID) {
  if (&Other == this) return;
  Clear();
  for (TCustomObject* o : Other.List()) {
    if (!o) continue;
    std::unique_ptr<TPriceAnal> c(static_cast<TPriceAnal*>(static_cast<TPriceAnal*>(o)->DoClone()));
    if (PriceAnalysisID >= 0) c->PriceAnalysisID = PriceAnalysisID;
    Insert(Count(), c.release());
  }
}

// The list itself is sorted by Sequence before saving, so saving also reorders the rows in memory.
// It always writes version 2.
void TPriceAnalList::SaveToStream(TStream& Stream) {
  SortbySequence();
  std::vector<TPrcAnalStreamRow> rows;
  rows.reserve(size_t(Count()));
  for (TCustomObject* o : List()) {
    if (!o) continue;
    rows.emplace_back();
    FillCommon(rows.back(), *static_cast<TPriceAnal*>(o));
  }
  WriteWholeStream(Stream, EncodePrcAnalStream(rows, 2));
}

void TPriceAnalList::LoadFromStream(TStream& Stream) {
  // Decoding happens before Clear, so a damaged stream throws and leaves the current rows in
  // place. Loaded rows get no PriceAnalysisID from the stream.
  std::vector<TPrcAnalStreamRow> rows = DecodePrcAnalStream(StreamBytes(Stream));
  Clear();
  for (const TPrcAnalStreamRow& s : rows) {
    auto r = std::make_unique<TPriceAnal>();
    TakeCommon(*r, s);
    Insert(Count(), r.release());
  }
}

TPrcAnalMng::TPrcAnalMng() : FRows(new TPriceAnalList()) {}
TPrcAnalMng::~TPrcAnalMng() = default;

TBaseUndoObject* TPrcAnalMng::DoClone() const {
  std::unique_ptr<TPrcAnalMng> c(new TPrcAnalMng());
  c->CopyProps(this);
  c->CloneChildren(*this);
  return c.release();
}

// Stamps the manager's PriceAnalysisID on every row; call it after that ID changes so the rows
// follow.
void TPrcAnalMng::UpdateChildRelation() {
  for (TCustomObject* o : FRows->List())
    if (o) static_cast<TPriceAnal*>(o)->PriceAnalysisID = PriceAnalysisID;
}

TPrcAnalMng* TPrcAnalMngList::Get_PrcAnalMng(int32_t Id) const {
  return FirstThat([&](const TPrcAnalMng& m) { return m.PriceAnalysisID == Id; });
}

TPrcAnalMng* TPrcAnalMngList::Get_PrcAnalMng(int32_t DekId, int32_t SysId) const {
  return FirstThat([&](const TPrcAnalMng& m) { return m.DEKID == DekId && m.SysPriceAnalysisID == SysId; });
}

int32_t TPrcAnalMngList::NewID() const {
  return NextNumber([](const TPrcAnalMng& m) { return m.PriceAnalysisID; });
}

int32_t TPrcAnalMngList::MaxSequence() const {
  // Starts at 1, so an empty list, or one whose Sequences are all below 1, gives 1.
  int32_t m = 1;
  for (TCustomObject* o : List())
    if (o) m = std::max(m, static_cast<TPrcAnalMng*>(o)->Sequence);
  return m;
}

void TPrcAnalMngList::DeletePrcAnal(int32_t Id) {
  // Walks backwards so that Delete does not shift rows not yet visited; every match is removed,
  // not just the first.
  for (int32_t i = Count() - 1; i >= 0; --i) {
    TCustomObject* o = List()[size_t(i)];
    if (o && static_cast<TPrcAnalMng*>(o)->PriceAnalysisID == Id) Delete(i);
  }
}

// ---------------------------------------------------------------------------------------------
// TXMJJ_PrcAnalList

TXMJJ_PrcAnal* TXMJJ_PrcAnalList::FindPriceAnal(std::string_view VarCode, int32_t Number) const {
  // Number is matched as decimal text: 12 matches GLJBH "12" but not "012". VarCode is compared
  // case-blind. With no match, the first row of that VarCode whose GLJBH is "-1" is returned.
  std::string number = std::to_string(Number);
  if (TXMJJ_PrcAnal* r =
          FirstThat([&](const TXMJJ_PrcAnal& x) { return SameText(x.VarCode(), VarCode) && x.GLJBH == number; }))
    return r;
  return FirstThat([&](const TXMJJ_PrcAnal& x) { return SameText(x.VarCode(), VarCode) && x.GLJBH == "-1"; });
}

std::string TXMJJ_PrcAnalList::ToString(const std::string& Structure) const {
  std::string out;
  for (TCustomObject* o : List())
    if (o) out += static_cast<TXMJJ_PrcAnal*>(o)->ToString(Structure);
  return out;
}

void TXMJJ_PrcAnalList::SortbySequence() {
  if (Count() > 1) SortByProp("Sequence");
}

// Format 2006 writes version 1, which has no ID, PID or TariffExpr; every other Format writes
// version 2. Unlike TPriceAnalList, this saver keeps the list order and does not sort.
void TXMJJ_PrcAnalList::SaveToStream(TStream& Stream, int32_t Format) {
  std::vector<TPrcAnalStreamRow> rows;
  rows.reserve(size_t(Count()));
  for (TCustomObject* o : List()) {
    if (!o) continue;
    auto* r = static_cast<TXMJJ_PrcAnal*>(o);
    rows.emplace_back();
    FillCommon(rows.back(), *r);
    rows.back().ResourceCode = r->GLJBH;
  }
  WriteWholeStream(Stream, EncodePrcAnalStream(rows, Format == 2006 ? 1 : 2));
}

void TXMJJ_PrcAnalList::LoadFromStream(TStream& Stream) {
  std::vector<TPrcAnalStreamRow> rows = DecodePrcAnalStream(StreamBytes(Stream));
  Clear();
  // Sequences are not stored in the stream; rows are renumbered 1, 2, 3... in stream order.
  int32_t sequence = 0;
  for (const TPrcAnalStreamRow& s : rows) {
    auto r = std::make_unique<TXMJJ_PrcAnal>();
    TakeCommon(*r, s);
    r->GLJBH = s.ResourceCode;
    r->Sequence = ++sequence;
    Insert(Count(), r.release());
  }
}

// The whole raw stream is built in memory first and then zipped into Stream.
void TXMJJ_PrcAnalList::SaveToZipStream(TStream& Stream, int32_t Format) {
  TMemoryStream raw;
  SaveToStream(raw, Format);
  ZipStream(raw, Stream);
}

void TXMJJ_PrcAnalList::LoadFromZipStream(TStream& Stream) {
  TMemoryStream raw;
  UnzipStream(Stream, raw);
  // The wrapper reader answers damaged data with nothing; a wrapper that announces data
  // but gives none is damaged, not an empty list.
  if (raw.GetSize() == 0 && Stream.GetSize() >= 8) {
    std::string head = StreamBytes(Stream).substr(0, 8);
    auto at = [&](size_t i) { return uint32_t(uint8_t(head[i])); };
    // Reads the first 8 bytes as a little-endian magic value and a 32-bit length. For example, a
    // length of 100 with empty output throws. A length of 0, or another magic value, falls through
    // and loads an empty list.
    uint32_t magic = at(0) | at(1) << 8 | at(2) << 16 | at(3) << 24;
    int32_t length = int32_t(at(4) | at(5) << 8 | at(6) << 16 | at(7) << 24);
    if (magic == kZipStreamMagic && length > 0) throw Exception("价格分析数据已损坏：压缩数据无法解开");
  }
  LoadFromStream(raw);
}

// Each row runs up to and including the next '}'; any text after the last '}' becomes a final
// piece. For example, "{a}\n{b}" gives "{a}" and "\n{b}", which is trimmed. With ClearFirst false,
// the rows are appended.
void TXMJJ_PrcAnalList::LoadFromString(const std::string& Text, const std::string& Structure, bool ClearFirst) {
  if (ClearFirst) Clear();
  size_t start = 0;
  while (start < Text.size()) {
    size_t close = Text.find('}', start);
    size_t end = close == std::string::npos ? Text.size() : close + 1;
    // Line breaks or blanks between two rows are no row of their own.
    std::string piece = Trim(std::string_view(Text).substr(start, end - start));
    start = end;
    if (piece.empty()) continue;
    auto r = std::make_unique<TXMJJ_PrcAnal>();
    r->LoadFromString(piece, Structure);
    Insert(Count(), r.release());
  }
}

// ---------------------------------------------------------------------------------------------
// Notes, features, replacements, quantity rows

TXMJJ_SM* TXMJJ_SMList::GetXMJJ_SM(int32_t Id) const {
  return FirstThat([&](const TXMJJ_SM& r) { return r.ID == Id; });
}

int32_t TXMJJ_SMList::NewId() const {
  return NextNumber([](const TXMJJ_SM& r) { return r.ID; });
}

void TXMTZList::SortBySequence() {
  if (Count() > 1) SortByProp("Sequence");
}

int32_t TReformInfoList::NewId(int32_t XmjjId) const {
  // Rows of other budget items contribute 0, so only the IDs under XmjjId count toward the new
  // one.
  return NextNumber([&](const TReformInfo& r) { return r.XMJJ_ID == XmjjId ? r.ID : 0; });
}

void TCompQtyExprList::SortByXMJJIDSeq() {
  // Orders by XMJJ_ID, then by Sequence within each item.
  if (Count() > 1) SortByProp({"XMJJ_ID", "Sequence"});
}

// The list owns the new link; the returned pointer stays valid while the link stays in the list.
TXMJJ_JXDE* TXMJJ_JXDEList::AddRow(int32_t XmjjId, int32_t JxdeId) {
  auto r = std::make_unique<TXMJJ_JXDE>();
  r->XMJJ_ID = XmjjId;
  r->JXDE_ID = JxdeId;
  r->Enabled = true;
  TXMJJ_JXDE* p = r.get();
  Insert(Count(), r.release());
  return p;
}

TXMJJ_JXDE* TXMJJ_JXDEList::GetXMJJ_JXDE(int32_t XmjjId, int32_t JxdeId) const {
  return FirstThat([&](const TXMJJ_JXDE& r) { return r.XMJJ_ID == XmjjId && r.JXDE_ID == JxdeId; });
}

void TXMJJ_JXDEList::InitState() {
  for (TCustomObject* o : List())
    if (o) static_cast<TXMJJ_JXDE*>(o)->State = 3;
}

void TXMJJ_JXDEList::DeleteXMJJ(int32_t XmjjId) {
  // Walks backwards so that Delete does not skip rows; every link of the item is removed.
  for (int32_t i = Count() - 1; i >= 0; --i) {
    TCustomObject* o = List()[size_t(i)];
    if (o && static_cast<TXMJJ_JXDE*>(o)->XMJJ_ID == XmjjId) Delete(i);
  }
}

TSCHZ* TSCHZList::Get_SCHZ(int32_t Id) const {
  return FirstThat([&](const TSCHZ& r) { return r.ID == Id; });
}

void TSCHZList::SortBySequence() {
  if (Count() > 1) SortByProp("Sequence");
}

// Gets the depth by walking up PID to the nearest ancestor with a cached Level of 0 or more, or to
// a root, then caches levels on the ancestors it passed, never on Row itself. Example: C->B->A, A
// with PID 0, nothing cached: the chain is [C, B], A gets 0, B gets 1, and 2 is returned for C. A
// null Row gives -2147483647.
int32_t TSCHZList::GetLevel(TSCHZ* Row) {
  if (!Row) return -2147483647;
  std::vector<TSCHZ*> chain;  // Row and the ancestors below Top, nearest first
  std::unordered_set<const TSCHZ*> seen;
  TSCHZ* top = Row;
  int32_t level = 0;
  for (;;) {
    if (top->Level >= 0) {
      level = top->Level;
      break;
    }
    if (!seen.insert(top).second) {
      // The parents run in a circle: it closes at Top, which counts as a root.
      chain.resize(size_t(std::find(chain.begin(), chain.end(), top) - chain.begin()));
      level = 0;
      break;
    }
    // A PID of 0, a row that is its own parent, or a PID with no row all end the walk at a root.
    TSCHZ* parent = top->PID == 0 || top->PID == top->ID ? nullptr : Get_SCHZ(top->PID);
    if (!parent) {
      level = 0;
      break;
    }
    chain.push_back(top);
    top = parent;
  }
  if (top != Row) top->Level = level;
  for (size_t i = chain.size(); i-- > 0;) {
    ++level;
    if (chain[i] != Row) chain[i]->Level = level;
  }
  return level;
}

// ---------------------------------------------------------------------------------------------
// TParamXMJJ

TParamXMJJ::TParamXMJJ() : FSubXMJJ(new TParamXMJJList()) {}

// Copies the base and the four fields but starts with an empty sub-item list; DoClone fills it
// through CloneChildren.
TParamXMJJ::TParamXMJJ(const TParamXMJJ& Other)
    : TXMJJ(Other),
      BudgetRule(Other.BudgetRule),
      LXBZ(Other.LXBZ),
      GCLJSGZ(Other.GCLJSGZ),
      XSSX(Other.XSSX),
      FSubXMJJ(new TParamXMJJList()) {}

TParamXMJJ::~TParamXMJJ() = default;

TBaseUndoObject* TParamXMJJ::DoClone() const {
  std::unique_ptr<TParamXMJJ> c(new TParamXMJJ(*this));
  c->CloneChildren(*this);
  return c.release();
}

// Numbers the tree in pre-order, and Seq and Lrsx come back holding the last numbers used.
// Example: Seq 5 with two leaf children gives 5, 6, 7, and Seq ends at 7, so the caller steps past
// it before the next sibling.
void TParamXMJJ::AdjustOrders(int32_t& Seq, int32_t& Lrsx) {
  Sequence = Seq;
  LRSX = Lrsx;
  for (TCustomObject* o : FSubXMJJ->List()) {
    if (!o) continue;
    ++Seq;
    ++Lrsx;
    static_cast<TParamXMJJ*>(o)->AdjustOrders(Seq, Lrsx);
  }
}

void TParamXMJJ::AdjustFBID(int32_t Fbid) {
  FBID = Fbid;
  for (TCustomObject* o : FSubXMJJ->List())
    if (o) static_cast<TParamXMJJ*>(o)->AdjustFBID(Fbid);
}

// IDs continue in pre-order from Next, and each child's PID becomes its parent's ID. Example: a
// root with ID 10, children a (with child a1) and b: a is 11, a1 is 12 with PID 11, b is 13 with
// PID 10.
void TParamXMJJ::RenumberBelow(int32_t& Next) {
  for (TCustomObject* o : FSubXMJJ->List()) {
    if (!o) continue;
    auto* child = static_cast<TParamXMJJ*>(o);
    child->SetID(++Next);
    child->SetPID(ID());
    child->RenumberBelow(Next);
  }
}

// The root keeps its own ID and PID; only the subtree is renumbered.
void TParamXMJJ::AdjustID_PID() {
  int32_t next = ID();
  RenumberBelow(next);
}

// Counts every descendant at every depth, not the item itself.
int32_t TParamXMJJ::GetSubZMCount() const {
  int32_t n = 0;
  for (TCustomObject* o : FSubXMJJ->List())
    if (o) n += 1 + static_cast<TParamXMJJ*>(o)->GetSubZMCount();
  return n;
}

void TParamXMJJ::CopyFromParamXMJJ(const TParamXMJJ& Source) {
  if (&Source == this) return;
  CopyProps(&Source);
  CopyAmounts(Source);
  // Every declared child list is emptied first, so the source's children replace the current ones
  // instead of being appended.
  for (int32_t k = 0; k < ObjListCount(); ++k) DeclaredList(k, nullptr).Clear();
  CloneChildren(Source);
}

// Only properties and amounts are copied; the sub-items are left as they are.
void TParamXMJJ::LoadFromXMJJ(const TXMJJ& Source) {
  if (&Source == this) return;
  CopyRTTIProp(&Source);
  CopyAmounts(Source);
}

// Only simple, non-stream properties that the record also has are set, by name; all others keep
// their values.
void TParamXMJJ::LoadFromSysDB(const TCustomObject* Record) {
  if (!Record) return;
  TUndoPropList* props = PropList();
  for (int32_t i = 0; i < props->Count(); ++i) {
    const TUndoProp* p = props->GetItem(i);
    if (!p->IsSimpleProp() || p->DataType == udtStream || !Record->Prop_Exists(p->Name)) continue;
    SetPropValue(p->Name, Record->Prop_Value(p->Name));
  }
}

// ---------------------------------------------------------------------------------------------
// TJXDE, TJXDEList

bool TJXDE::AddRelated(TXMJJ* Item) {
  // FRelated stays sorted by std::less, which orders any pointers, so lookups can bisect; a
  // duplicate is refused with false.
  auto it = std::lower_bound(FRelated.begin(), FRelated.end(), Item, std::less<TXMJJ*>());
  if (it != FRelated.end() && *it == Item) return false;
  FRelated.insert(it, Item);
  return true;
}

bool TJXDE::RemoveRelated(TXMJJ* Item) {
  auto it = std::lower_bound(FRelated.begin(), FRelated.end(), Item, std::less<TXMJJ*>());
  if (it == FRelated.end() || *it != Item) return false;
  FRelated.erase(it);
  return true;
}

bool TJXDE::HasRelated(const TXMJJ* Item) const {
  // The const_cast only matches the element type for the comparison; nothing is modified.
  return std::binary_search(FRelated.begin(), FRelated.end(), const_cast<TXMJJ*>(Item), std::less<TXMJJ*>());
}

void TJXDE::Copy(const TJXDE& Other) {
  // Copies the pointers, so both entries refer to the same items.
  XMJJ = Other.XMJJ;
  FRelated = Other.FRelated;
}

TJXDE* TJXDEList::Items(int32_t Index) const {
  // Out-of-range indexes throw instead of reading past the vector.
  if (Index < 0 || Index >= Count()) throw Exception("List index out of bounds (" + std::to_string(Index) + ")");
  return FItems[size_t(Index)].get();
}

TJXDE* TJXDEList::Add(TXMJJ* Item) {
  // No duplicate check: two entries can share an item, and FindJXDE returns the first.
  FItems.push_back(std::make_unique<TJXDE>(Item));
  return FItems.back().get();
}

TJXDE* TJXDEList::FindJXDE(const TXMJJ* Item) const {
  for (const auto& e : FItems)
    if (e->XMJJ == Item) return e.get();
  return nullptr;
}

void TJXDEList::DeleteXMJJ(const TXMJJ* Item) {
  // Removes every entry for the item, then takes the item out of the relations of those left.
  std::erase_if(FItems, [&](const std::unique_ptr<TJXDE>& e) { return e->XMJJ == Item; });
  // The item leaves every related list, wherever it stands in it (the first place included).
  for (auto& e : FItems) e->RemoveRelated(const_cast<TXMJJ*>(Item));
}

// ---------------------------------------------------------------------------------------------
// Examination lists

int32_t TExamZGJCLList::Add(TCustomObject* Item) {
  // A null Item passes to the base Add unchecked; any other object must inherit from TExamZGJCL.
  if (Item && !Item->InheritsFrom(TExamZGJCL::StaticClass())) throw Exception("加入非TExamZGJCL对象");
  return TDBRecordList::Add(Item);
}

// ---------------------------------------------------------------------------------------------
// Audit links

TAuditXMJJ* TAuditXMJJList::AddAuditXMJJ(int32_t AudId, int32_t SndId) {
  // Before the append, links sharing AudId or SndId are removed, but only when that ID is
  // positive, so a zero or negative ID matches nothing.
  for (int32_t i = Count() - 1; i >= 0; --i) {
    auto* r = static_cast<TAuditXMJJ*>(List()[size_t(i)]);
    if (r && ((AudId > 0 && r->AudID == AudId) || (SndId > 0 && r->SndID == SndId))) Delete(i);
  }
  auto r = std::make_unique<TAuditXMJJ>();
  r->AudID = AudId;
  r->SndID = SndId;
  TAuditXMJJ* p = r.get();
  Insert(Count(), r.release());
  return p;
}

void TAuditXMJJList::DelAuditXMJJ(int32_t AudId, int32_t SndId) {
  for (int32_t i = Count() - 1; i >= 0; --i) {
    auto* r = static_cast<TAuditXMJJ*>(List()[size_t(i)]);
    // Both IDs must match; a link sharing only one of them stays.
    if (r && r->AudID == AudId && r->SndID == SndId) Delete(i);
  }
}

int32_t TAuditXMJJList::SearchIndex(int32_t AudId, int32_t SndId) const {
  for (int32_t i = 0; i < Count(); ++i) {
    auto* r = static_cast<TAuditXMJJ*>(List()[size_t(i)]);
    if (r && r->AudID == AudId && r->SndID == SndId) return i;
  }
  return -1;
}

TAuditXMJJ* TAuditXMJJList::SearchItem(int32_t AudId, int32_t SndId) const {
  int32_t i = SearchIndex(AudId, SndId);
  return i < 0 ? nullptr : GetRows(i);
}

TAuditXMJJ* TAuditXMJJList::FindByAuditID(int32_t Id) const {
  return FirstThat([&](const TAuditXMJJ& r) { return r.AudID == Id; });
}

TAuditXMJJ* TAuditXMJJList::FindBySndID(int32_t Id) const {
  return FirstThat([&](const TAuditXMJJ& r) { return r.SndID == Id; });
}

void TAuditXMJJList::LoadAuditIDs(int32_t SndId, std::vector<int32_t>& Ids) const {
  // Ids is cleared first, then filled in list order; SndId may map to several audit IDs.
  Ids.clear();
  for (TCustomObject* o : List())
    if (o && static_cast<TAuditXMJJ*>(o)->SndID == SndId) Ids.push_back(static_cast<TAuditXMJJ*>(o)->AudID);
}

void TAuditXMJJList::LoadSendIDs(int32_t AudId, std::vector<int32_t>& Ids) const {
  Ids.clear();
  for (TCustomObject* o : List())
    if (o && static_cast<TAuditXMJJ*>(o)->AudID == AudId) Ids.push_back(static_cast<TAuditXMJJ*>(o)->SndID);
}

// No duplicate check; the same pair can be added twice.
TAuditGLJHZ* TAuditGLJHZList::AddAuditGLJHZ(const std::string& SrcBH, int32_t SrcGYF, const std::string& AuditBH,
                                            int32_t AuditGYF) {
  auto r = std::make_unique<TAuditGLJHZ>();
  r->SrcBH = SrcBH;
  r->SrcGYF = SrcGYF;
  r->AuditBH = AuditBH;
  r->AuditGYF = AuditGYF;
  TAuditGLJHZ* p = r.get();
  Insert(Count(), r.release());
  return p;
}

TAuditFee* TAuditFeeList::AddAuditFee(int32_t SrcFeeFileID, int32_t SrcId, int32_t AuditFeeFileId, int32_t AuditId) {
  auto r = std::make_unique<TAuditFee>();
  r->SrcFeeFileID = SrcFeeFileID;
  r->SrcId = SrcId;
  r->AuditFeeFileId = AuditFeeFileId;
  r->AuditId = AuditId;
  TAuditFee* p = r.get();
  Insert(Count(), r.release());
  return p;
}

// ---------------------------------------------------------------------------------------------
// Documents and contents

TDocMng* TDocMngList::FindDocMng(int32_t Id) const {
  return FirstThat([&](const TDocMng& r) { return r.ID == Id; });
}

int32_t TDocMngList::NewId() const {
  return NextNumber([](const TDocMng& r) { return r.ID; });
}

int32_t TDocMngList::NewContentID() const {
  // ContentID is numbered separately from ID.
  return NextNumber([](const TDocMng& r) { return r.ContentID; });
}

void TDocMngList::SortByFileTypeId() {
  if (Count() > 1) SortByProp({"FileType", "ID"});
}

// Only BlobID and Content are carried over; a record without content clones without content.
TBaseUndoObject* TBlobMng::DoClone() const {
  auto c = std::make_unique<TBlobMng>();
  c->BlobID = BlobID;
  if (Content) c->Content = std::make_unique<TMemoryStream>(Content->Data());
  return c.release();
}

void TBlobMng::LoadContentFromStream(TStream* Stream) {
  // A null Stream gives empty content, not none. The new stream is built before Content is
  // replaced, so a failing read keeps the old content.
  auto content = std::make_unique<TMemoryStream>(Stream ? StreamBytes(*Stream) : std::string());
  Content = std::move(content);
}

void TBlobMng::LoadContentFromFile(const std::string& Path) {
  // ReadFileBytes runs before the assignment, so if it throws, Content stays as it was.
  Content = std::make_unique<TMemoryStream>(ReadFileBytes(Path));
}

TBlobMng* TBlobMngList::FindBlobMng(int32_t Id) const {
  return FirstThat([&](const TBlobMng& r) { return r.BlobID == Id; });
}

int32_t TBlobMngList::NewId() const {
  return NextNumber([](const TBlobMng& r) { return r.BlobID; });
}

}  // namespace sharert
