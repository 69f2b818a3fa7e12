// Keeps the record of the recording in progress ("録画中.txt", see
// recorder/core/recovery_record.h) up to date, so that the next start can
// finalise a recording that a crash cut off (recording_recovery.h).
//
// The calls come one after another, never at once: "録画！" and the split
// run while no writer of a real file runs, each writer only between its
// start and its end, the finalisation after the last writer has ended.
#pragma once

#include <cstdint>
#include <string>

#include "recorder/core/batch_plan.h"

// True when another recorder records in this product folder now: it keeps
// the record open, and a second recording would share its sound buffers,
// its scratch files and its record.
bool RecRecordBusy();
// The user cancels the recording: from now on it is never recovered, even
// when the program ends before the finalisation has deleted the record
// (a mark "録画キャンセル.txt" beside it says so; any thread may call this).
void RecRecordCancel();
// The path of that mark.
void RecRecordCancelPath(char* dest);
// "録画！": a new record with the start time, the output folder, the typed
// name and the sound options of this moment, before file 1 is opened.
void RecRecordBegin(const char* folder, const char* typed);
// File n (1 …) is opened by the split; the files before it are closed.
void RecRecordFileOpen(int n);
// Once per batch of the writer of file n, when it has planned the batch:
// its frames so far, the sound recorded by now, and the `pending` pictures
// still in the ring (the batch's first) with the frames planned for the
// batch. File 0 (the standby) is never recorded.
void RecRecordBatch(int n, const BatchPlan& plan, int32_t pending, int32_t bmpSuu);
// While the writer of file n waits for pictures to gather or idles in a
// pause (the next batch starts at ring slot `batchStart`): the pictures
// gathered so far, at most every 200 ms (so a petit rewind's cut is in the
// record soon after it).
void RecRecordWaiting(int n, int32_t batchStart, int32_t bmpSuu);
// The finalisation: the final counts of files 1 … last, once the writer
// has ended.
void RecRecordCounts(int last);
// The finalisation is about to write the results of file n under these
// names (empty: none), with `base` as the output path of the recording
// without extension; and then has delivered them.
void RecRecordDelivering(int n, const std::string& base, const std::string& avi, const std::string& wav);
void RecRecordDelivered(int n);
// The end of the finalisation (or a cancel): the record goes. Only the
// record this run made is deleted.
void RecRecordEnd();

// Product folder + "\録画中.txt".
void RecRecordPath(char* dest);
