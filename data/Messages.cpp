/*
 * Builds the user messages that carry a name, number or reason, by joining fixed words around the
 * arguments. The arguments go in unchanged, without escaping or trimming. Several texts also state
 * an outcome, such as nothing having been written, which the caller must have made true before
 * showing them.
 */
#include "data/Messages.h"

namespace data::messages {

// Keeps both reasons, the write's first, so the failed undo does not hide what went wrong
// originally.
std::string undoFailedToo(const std::string &writeFailure, const std::string &undoFailure)
{
    return writeFailure + "﹔復原也失敗了﹕" + undoFailure;
}

// Tells the user that the rows read so far are kept, so the caller must not discard them.
std::string spillFailed(const std::string &reason)
{
    return "查詢結果太大﹐超出記憶體的部分寫不進暫存檔 (" + reason + ")﹕只讀到這裡為止﹐已讀到的資料都保留著";
}

std::string rowNotGivenBack(const std::string &table)
{
    return "資料庫沒有傳回寫入 " + table + " 的資料列";
}

std::string rowNotAdded(const std::string &table)
{
    return "資料沒有新增到 " + table;
}

std::string fieldCannotBeChanged(const std::string &field)
{
    return "欄位 " + field + " 不能修改";
}

std::string fieldCannotBeGiven(const std::string &field)
{
    return "新增資料時不能給欄位 " + field + " 值";
}

// Says that nothing was written, so it fits only before the write or after it has been undone.
std::string keyMatchesRows(const std::string &table, std::int64_t rows)
{
    return table + " 的主鍵符合 " + std::to_string(rows) + " 筆資料﹐所以沒有寫入任何資料";
}

// Quotes the input exactly as typed, which makes stray blanks visible: ' 12x'.
std::string notANumber(const std::string &typed, const std::string &field)
{
    return "'" + typed + "' 不是欄位 " + field + " 可接受的數字";
}

std::string fieldTakesNoNull(const std::string &field)
{
    return "欄位 " + field + " 不接受 NULL";
}

// The caller passes the table names already joined into one text.
std::string noInsertSeveralTables(const std::string &tables)
{
    return "不能新增資料﹕可修改的欄位來自多個資料表 (" + tables + ")";
}

std::string noDeleteSeveralTables(const std::string &tables)
{
    return "不能刪除資料﹕這個查詢結果含有多個資料表的主鍵 (" + tables + ")";
}

std::string columnWithoutKey(const std::string &table)
{
    return "查詢結果不含資料表 " + table + " 的完整主鍵﹐無法找出要修改的那一筆資料﹐所以不能修改";
}

std::string connectTimedOut(int seconds)
{
    return "資料庫伺服器在 " + std::to_string(seconds) + " 秒內沒有回應連線";
}

std::string cannotReadFile(const std::string &path)
{
    return "無法讀取檔案 " + path;
}

// Adds the reason after a colon; the overload above serves when there is none to give.
std::string cannotReadFile(const std::string &path, const std::string &reason)
{
    return "無法讀取檔案 " + path + "﹕" + reason;
}

// The 1 GB is fixed text, so a change to the caller's limit must be made here too.
std::string fileTooLarge(const std::string &path)
{
    return "檔案 " + path + " 超過 1 GB﹐資料庫的欄位容納不下﹐所以沒有載入";
}

std::string fileNotUtf8(const std::string &path)
{
    return "檔案 " + path + " 不是 UTF-8 文字﹐這個欄位只接受文字﹐所以沒有載入";
}

// Also tells the user that statements still run, so a failure here must not stop them.
std::string historyUnavailable(const std::string &reason)
{
    return "無法使用查詢歷史 (SQL 指令照常執行)﹕" + reason;
}

std::string cannotWriteFile(const std::string &path, const std::string &reason)
{
    return "無法寫入檔案 " + path + "﹕" + reason;
}

std::string replaceFileQuestion(const std::string &path)
{
    return "檔案 " + path + " 已經存在﹐要取代它嗎﹖";
}

} // namespace data::messages
