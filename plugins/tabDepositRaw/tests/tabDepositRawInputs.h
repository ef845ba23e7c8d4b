// The positions of tabDepositRaw's ten inputs, as its tests name them.
#pragma once

enum Input {
    workbookPath,
    headerTexts,
    tableTexts,
    cellB7Text,
    columnCTexts,
    cellB10Text,
    inputData,
    oldSourceContribution,
    sheet4Data,
    copyPath
};
