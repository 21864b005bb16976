#pragma once
#include <cstdint>
#include <string>

// The program's own words to the user, in one place; the engines' and the
// server's messages pass through as they come.
namespace data::messages {

// Writing rows back.
inline constexpr char kRowLostForUpdate[] =
    "找不到要更新的資料列﹐它在讀取之後可能已被其他使用者修改或刪除﹔按 Esc 可放棄這次的修改﹐顯示資料庫目前的內容";
inline constexpr char kRowLostForDelete[] = "找不到要刪除的資料列﹐它在讀取之後可能已被其他使用者修改或刪除";
inline constexpr char kUpdateRefused[] =
    "資料庫拒絕了這項更新﹕這筆資料仍是讀取時的內容﹐但規則、觸發程序或資料列安全原則沒有讓它更新﹐所以沒有寫入任何變更";
inline constexpr char kDeleteRefused[] =
    "資料庫拒絕了這項刪除﹕這筆資料仍是讀取時的內容﹐但規則、觸發程序或資料列安全原則沒有讓它刪除﹐所以沒有刪除任何資料";
inline constexpr char kRowNotFoundAfterWrite[] =
    "這筆資料已經寫入﹐但寫入之後無法再以主鍵找到它 (也許是觸發程序變更了主鍵)﹐表格中顯示的是寫入的內容﹔請重新查詢";
inline constexpr char kNulInSql[] = "SQL敘述中含有 NUL 字元﹐不能執行";
inline constexpr char kRowBeingEdited[] = "有一筆資料正在編輯中﹐請先儲存或取消";
inline constexpr char kRowBeingEditedAtClose[] = "有一筆資料正在編輯中﹐請先儲存或取消﹐再關閉查詢";
inline constexpr char kEngineCannotWrite[] = "這個資料庫引擎無法寫回資料";
inline constexpr char kWriteAndUndoFailed[] = "寫入失敗";
std::string undoFailedToo(const std::string &writeFailure, const std::string &undoFailure);
std::string rowNotGivenBack(const std::string &table);
std::string rowNotAdded(const std::string &table);
std::string fieldCannotBeChanged(const std::string &field);
std::string fieldCannotBeGiven(const std::string &field);
std::string keyMatchesRows(const std::string &table, std::int64_t rows);
inline constexpr char kRowGone[] = "這筆資料已被其他使用者刪除";
inline constexpr char kUndoOvertaken[] =
    "無法復原上次的變更﹕這筆資料在那次寫入之後已被其他使用者修改或刪除﹐所以沒有寫入任何資料";

// Values typed into the grid.
std::string notANumber(const std::string &typed, const std::string &field);
std::string fieldTakesNoNull(const std::string &field);

// What a result lets the user change.
inline constexpr char kNoNewRows[] = "這個查詢結果不能新增資料";
inline constexpr char kNoDeletes[] = "這個查詢結果的資料不能刪除";
inline constexpr char kCompoundResult[] =
    "這是複合查詢 (UNION、INTERSECT、EXCEPT) 的結果﹐無法分辨每一筆資料來自哪個資料表﹐所以不能修改";
inline constexpr char kNoInsertNothingEditable[] = "不能新增資料﹕這個查詢結果沒有可修改的欄位";
std::string noInsertSeveralTables(const std::string &tables);
inline constexpr char kNoDeleteNoKey[] = "不能刪除資料﹕這個查詢結果不含任何資料表的完整主鍵";
std::string noDeleteSeveralTables(const std::string &tables);
// Why one column takes no changes.
inline constexpr char kColumnComputed[] = "這個欄位是運算式或彙總的結果﹐不是資料表的欄位﹐所以不能修改";
inline constexpr char kColumnAutoIncrement[] = "這個欄位的值由資料庫自動產生 (自動編號)﹐所以不能修改";
inline constexpr char kColumnAmbiguous[] = "這個查詢讀取同一個資料表不只一次﹐無法分辨這個值來自哪一筆資料﹐所以不能修改";
inline constexpr char kColumnRepeated[] = "同一個資料表欄位在結果中出現不只一次﹐所以不能修改";
std::string columnWithoutKey(const std::string &table);
inline constexpr char kColumnTableWithoutKey[] = "這個欄位的資料表沒有主鍵﹐無法找出要修改的那一筆資料﹐所以不能修改";
// Why one cell's value cannot be typed over.
inline constexpr char kValueIsBlob[] =
    "這個欄位的值是二進位資料 (BLOB)﹐不能在表格中直接修改﹔按 Shift+Enter 可檢視或修改整個值";
inline constexpr char kValueNotExactText[] =
    "這個欄位的值含有不是 UTF-8 的位元組﹐表格無法照原樣顯示﹐所以不能在表格中直接修改﹔按 Shift+Enter 可檢視或修改整個值";

// The connection and the statement.
inline constexpr char kNotConnected[] = "資料庫尚未連線";
inline constexpr char kNoStatement[] = "命令文字中沒有任何SQL敘述";
inline constexpr char kOneStatementOnly[] = "一次只能執行一個SQL敘述";
inline constexpr char kParametersWithoutValue[] = "有一個或多個必要的參數沒有給值";
inline constexpr char kNoRowSet[] = "這個SQL敘述沒有傳回資料集";
inline constexpr char kQueryNotOpen[] = "查詢尚未開啟";
inline constexpr char kOutOfMemory[] = "記憶體不足";
inline constexpr char kResultChangedShape[] = "查詢結果的欄位在執行期間被變更了﹐請重新查詢";
inline constexpr char kServerSilent[] = "資料庫伺服器沒有回應﹐已放棄這個連線﹔下一個查詢會重新連線";
std::string connectTimedOut(int seconds);
// The rows past the memory budget could not be written to the spill file.
std::string spillFailed(const std::string &reason);
std::string cannotReadFile(const std::string &path);
std::string cannotReadFile(const std::string &path, const std::string &reason);

// One value whole, in the value box, and the files it is saved to and loaded from.
inline constexpr char kValueNotUtf8InBox[] =
    "這個文字含有不是 UTF-8 的位元組﹐所以照原樣以十六進位顯示﹔存檔會寫出原來的位元組";
inline constexpr char kTextNotExactInEditor[] =
    "這個文字的換行符號 (混用的 CR、LF 或段落分隔字元) 編輯器無法照原樣保存﹐所以只能檢視﹔存檔會寫出原來的內容";
std::string fileTooLarge(const std::string &path);
std::string fileNotUtf8(const std::string &path);

// Taking rows out of the grid.
std::string cannotWriteFile(const std::string &path, const std::string &reason);
std::string replaceFileQuestion(const std::string &path);
// Why a file was not written, where the system's words say nothing.
inline constexpr char kDiskFull[] = "磁碟已滿";
inline constexpr char kFileNotCreated[] = "無法建立檔案";
inline constexpr char kFolderNotCreated[] = "無法建立資料夾";
inline constexpr char kFileNotReplaced[] = "無法以寫好的檔案取代原有的檔案";
inline constexpr char kFileNotWrittenWhole[] = "檔案沒有完整寫入";

// Work on the connection.
inline constexpr char kCancelled[] = "已取消";
inline constexpr char kConnectCancelled[] = "已取消連線﹐資料庫尚未連線﹔下一個查詢會再試著連線";
inline constexpr char kCancelledNothingChanged[] = "已取消﹐資料庫沒有任何變更";
inline constexpr char kUserTransactionEnded[] = "您以 BEGIN 開始的交易已被資料庫復原﹐其中的變更都沒有保存";
inline constexpr char kStatementUndone[] = "SQL指令已復原﹐資料庫沒有任何變更";
inline constexpr char kReadOnlyRefused[] = "程式以唯讀模式開啟﹐不能執行會變更資料的指令﹐所以沒有任何變更";
inline constexpr char kReadOnlyMode[] = "程式以唯讀模式開啟﹐表格中的資料不能修改";
inline constexpr char kBusy[] = "資料庫正在處理另一項工作﹐請稍候";

// The editor's history of statements.
inline constexpr char kHistoryFromNewerProgram[] = "查詢歷史檔案是較新版本的程式寫的﹐這個版本無法使用";
std::string historyUnavailable(const std::string &reason);

// Anything else that escapes a handler without a message of its own.
inline constexpr char kUnknownError[] = "不明的錯誤";

} // namespace data::messages
