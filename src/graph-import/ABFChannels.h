#pragma once
// Where a channel's samples lie in the multiplexed stream of an ABF 1.x file, and the record
// that the header reader fills in full.

struct ABFFileHeader1;

// The multiplexed sample index where the second sample interval begins: the samples per
// episode when there is no second interval or the file is not episodic.
int ABFH1_GetClockChange(const ABFFileHeader1 *header);

// The sequence position of a physical ADC channel (a negative channel stands for the
// arithmetic result, that is arithmetic ADC A when arithmetic is on); false and 0 when the
// channel is not sampled.
bool ABFH1_GetChannelOffset(const ABFFileHeader1 *header, int channel, unsigned *offset);

// A zeroed record that announces the full 6144-byte layout to ABFH1_ParamReader.
void ABFH1_PrepareFullRecord(ABFFileHeader1 *header);
