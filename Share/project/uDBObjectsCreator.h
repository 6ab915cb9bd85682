// The factory through which other units make summary records without depending on the record
// unit's constructors: one process-wide instance, DBObjectsCreator, from library start to stop.
#pragma once

namespace sharert {

class TGLJHZ;

class TDBObjectsCreator {
public:
  // A new empty summary record (owned by the caller).
  TGLJHZ* MakeGljhz() const;
};

// The process-wide factory (the library is started when it is not running yet).
TDBObjectsCreator& DBObjectsCreator();

namespace udbobjectscreator_unit {
void Init();
void Fin();
}  // namespace udbobjectscreator_unit

}  // namespace sharert
