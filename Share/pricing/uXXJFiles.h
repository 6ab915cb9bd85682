// Information-price files as a project chooses them: the files, the periods (terms) chosen in
// each with a weight, and the weighted mean price of every resource over what was chosen.
// A file is read into its terms once (TXXJFileItem::SetXXJFile); averaging collects the
// weighted sums per code and library (TGLJPrices), GetAvePrice gives the mean.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Share/project/uProjectData.h"

namespace sharert {

class TDataSet;

// "权值必须是0.01到99的有效数值！" unless 0.01 <= Weight <= 99.
void CheckXXJWeight(double Weight);
extern const char* const kXXJWeightMessage;

// Decimals of an averaged price (GetAvePrice); 2 unless the host sets another (0 to 9).
int GetXXJPricePrecision();
void SetXXJPricePrecision(int Decimals);

// A collection that owns its items and sorts them by its CompareItem.
template <class T>
class TSortCollection {
public:
  virtual ~TSortCollection() = default;
  int32_t Count() const { return int32_t(FItems.size()); }
  T* Items(int32_t Index) const { return FItems.at(size_t(Index)).get(); }
  T* Add() { return FItems.emplace_back(std::make_unique<T>()).get(); }
  void Clear() { FItems.clear(); }
  void ExchangeItems(int32_t A, int32_t B) { std::swap(FItems.at(size_t(A)), FItems.at(size_t(B))); }
  void Swap(TSortCollection& Other) { FItems.swap(Other.FItems); }
  void Sort();
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

protected:
  virtual int CompareItem(const T& A, const T& B) const { return 0; }
  std::vector<std::unique_ptr<T>> FItems;
};

// One price of one term of a file.
struct TGLJItem {
  std::string GLJBH;    // resource code
  std::string GLJName;
  std::string GLJType;
  std::string DW;       // unit
  std::string GG;       // size and grade (files of the single-period layout may carry "GG")
  double Price = 0;
  int32_t DekId = 0;    // library id
};
using TGLJCollection = TSortCollection<TGLJItem>;

// One averaged resource: Price is the weighted sum until GetAvePrice divides it.
struct TGLJPriceItem : TGLJItem {
  double Power = 0;  // the weight sum
  // 0 when the weight sum is 0, else the mean rounded to GetXXJPricePrecision decimals.
  double GetAvePrice() const;
};

class TGLJPrices : public TSortCollection<TGLJPriceItem> {
public:
  // Adds Price x Weight to the item of that code (exact) and library; nothing when the weight
  // or the price is 0.
  void AddItem(const std::string& Code, const std::string& Name, int32_t DekId, double Weight, double Price,
               const std::string& Type, const std::string& Unit, const std::string& Size = {});
  TGLJPriceItem* GetItemByBH(const std::string& Code, int32_t DekId) const;
  // By code, then library id.
  void Sort();
  void Clear();
  // One line "Insert Into tmp Values('<code>')" per item (quotes in a code doubled).
  void SaveToFile(const std::string& FileName) const;

protected:
  int CompareItem(const TGLJPriceItem& A, const TGLJPriceItem& B) const override;

private:
  std::unordered_map<std::string, size_t> FIndex;  // code '\0' library id -> position
};

class TXXJCollection;

// One term (month) of a file.
class TXXJItem {
public:
  TGLJCollection& Prices() { return FPrices; }
  const TGLJCollection& Prices() const { return FPrices; }
  double Power = 0;
  bool Selected = false;
  int32_t Term = 0;  // month, 1 to 12
  // "第03期".
  std::string GetTermHint() const;
  static std::string TermHint(int32_t Term);
  void CacultePrice(TGLJPrices& Prices) const;
  // The selection view's weight: checked (CheckXXJWeight) unless 0.
  void SetPower(double Value);
  void SetSelected(bool Value) { Selected = Value; }

private:
  TGLJCollection FPrices;
};

class TXXJFileItem;

class TXXJCollection : public TSortCollection<TXXJItem> {
public:
  explicit TXXJCollection(TXXJFileItem* Owner = nullptr) : FOwner(Owner) {}
  TXXJItem* FindTerm(int32_t Term) const;
  // The hints of the selected terms joined by "," (of the stored term text for a file not
  // loaded).
  std::string GetTermInfo() const;
  // "第03期x1 + 第04期x2": the selected terms with a weight above 0.
  std::string GetXXJInfo() const;
  void SortByTerm() { Sort(); }

protected:
  int CompareItem(const TXXJItem& A, const TXXJItem& B) const override { return A.Term - B.Term; }

private:
  TXXJFileItem* FOwner;
};

// One chosen file.
class TXXJFileItem {
public:
  TXXJFileItem() : FTerms(this) {}
  const std::string& FileName() const { return FFileName; }
  bool Loaded() const { return FLoaded; }
  TXXJCollection& Terms() { return FTerms; }
  const TXXJCollection& Terms() const { return FTerms; }
  const std::string& TermText() const { return FTermText; }
  int32_t DekId() const { return FDekId; }
  double Power = 0;

  // Reads the file's terms and prices. A ".jjk" price file and a missing file are only
  // remembered by name; a file that is not an information-price file raises EFOpenError; an
  // information-price file without its "TXXJ" record is reported (ShowError) and the item
  // keeps its former file. Damaged data raise; the item is then unchanged.
  void SetXXJFile(const std::string& FileName);
  void AddGLJInfo(const std::string& Name, const std::string& Code, const std::string& Unit, double Price,
                  int32_t DekId, int32_t Term, const std::string& Size = {});
  // "3=1.00;4=2.00": the selected terms and their weights (the stored text for a file not
  // loaded).
  std::string GetTermInfos() const;
  // Selects exactly the terms named ("3=1;4=2", also one per line) with their weights; terms
  // the file does not have are ignored. A weight other than 0 outside 0.01 to 99 raises and
  // changes nothing. For a file not loaded the text is stored.
  void SetTermInfos(const std::string& Text);
  void LoadFromDataSet(TDataSet& DataSet);  // the "TXXJ" table of a file
  void CacultePrice(TGLJPrices& Prices) const;
  // The file name without folder and extension.
  std::string ShortName() const;

private:
  std::string FFileName;
  bool FLoaded = false;
  TXXJCollection FTerms;
  std::string FTermText;
  int32_t FDekId = 0;
  int32_t FStartMonth = 0, FEndMonth = 0;
  friend class TXXJCollection;
};

// The files a project uses; also the project's information-price file set.
class TXXJFile : public TSortCollection<TXXJFileItem>, public IXXJFileSet {
public:
  // Rows with "FileName" and "Value" (the term text).
  void LoadFromDataSet(TDataSet& DataSet);
  // Averages every selected term of every file into Prices (emptied first).
  void CacultePrice();
  TGLJPrices& Prices() { return FPrices; }
  // "a(第03期,第04期);b(第05期)".
  std::string GetFileInfo() const;
  // "信息价=(a的(第03期x1 + 第04期x2) + b的(第05期x1))/(1+2+1)".
  std::string GetXXJFileInfo() const;

  // IXXJFileSet
  void Clear() override { TSortCollection<TXXJFileItem>::Clear(); }
  int32_t Count() const override { return TSortCollection<TXXJFileItem>::Count(); }
  void AddFile(const std::string& FileName) override;
  std::string FileName(int32_t Index) const override { return Items(Index)->FileName(); }
  bool HasFile(int32_t Index) const override { return !Items(Index)->FileName().empty(); }
  std::string GetTermInfos(int32_t Index) const override { return Items(Index)->GetTermInfos(); }
  void SetTermInfos(int32_t Index, const std::string& Text) override { Items(Index)->SetTermInfos(Text); }

private:
  TGLJPrices FPrices;
};

// True when both selections name the same files, in the same order, with the same terms.
bool ComperXXJFiles(const TXXJFile& A, const TXXJFile& B);

// Writes an information-price file whole (the file it replaces stays until the new one is
// complete): keyed by library id Id, or by region Id when IsRegion; Table becomes "TXXJ".
void WriteXXJFile(const std::string& FileName, TDataSet& Table, double StartDate, double EndDate, int32_t Id,
                  bool IsRegion);

// The project service: a new empty set.
std::unique_ptr<IXXJFileSet> NewXXJFileSet();

template <class T>
void TSortCollection<T>::Sort() {
  std::stable_sort(FItems.begin(), FItems.end(),
                   [this](const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) { return CompareItem(*a, *b) < 0; });
}

}  // namespace sharert
