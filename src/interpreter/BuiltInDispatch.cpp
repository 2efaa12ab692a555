// Built-in dispatch: the command and the function of the current built-in id.
//
// Keep the ids in step with the built-in table in Vocabulary.cpp. An id
// without a command case does nothing; an id without a function case is a
// user function call (which reports a built-in name as no program).

#include "interpreter/Macro.h"

#include "interpreter/ValueKinds.h"
#include "numerics/RandomNumbers.h"

#include <numbers>

using namespace valueKinds;

namespace {

// True for the two runs of ids, 5 to 15 and 17 to 24, that ExecuteFunction hands to
// DoSimpleFunction before it reaches its switch. Both ends of each run count, so 15 and 17 are in.
// 16 between them is out, as it is answered in the switch with the constant pi, and 4 is out
// because it fails both halves. A case added to the switch for an id inside these runs would never
// be reached; take the id out of the range first.
bool isSimpleFunction(quint16 id) { return (id >= 5 && id <= 15) || (id >= 17 && id <= 24); }

} // namespace

// Picks the handler from currentBuiltInId, which has to be set before the call. It returns nothing
// and reports no unmatched id, so a caller cannot tell from here whether a handler ran. Commands
// and functions share one numbering, and no id has a case both here and in ExecuteFunction: 27 to
// 29 are absent here because they yield values there. A built-in that changes from command to
// function needs its case moved as well.
void Macro::ExecuteCommand()
{
    switch (currentBuiltInId) {
    case 0:
        DoPrint();
        break;
    case 1:
        DoPrintf();
        break;
    case 2:
        DoWriteArray();
        break;
    case 3:
        DoFlushOutput();
        break;
    case 25:
        DoBeep();
        break;
    // Has the same effect as the default, but shows that id 26 is taken by a command.
    case 26:
        break; // nop
    case 30:
        DoPoseDialog();
        break;
    case 31:
        DoPoseModelessDialog();
        break;
    case 32:
        DoAlert();
        break;
    case 33:
        DoChoiceDialog();
        break;
    case 34:
        DoVariableDialog();
        break;
    case 35:
        DoRadioDialog();
        break;
    // Ids 36 and 37 run the same handler; the flag is all that is passed to tell them apart, so
    // the two cases must keep opposite values.
    case 36:
        DoVariableRadioDialog(true);
        break;
    case 37:
        DoVariableRadioDialog(false);
        break;
    case 38:
        DoPause();
        break;
    case 39:
        DoPauseUntil();
        break;
    case 40:
        DoStop();
        break;
    case 41:
        DoExecute();
        break;
    case 42:
        DoExecuteAfterDelay();
        break;
    case 43:
        DoExecuteAtTime();
        break;
    case 44:
        DoNewString();
        break;
    case 47:
        DoReplace();
        break;
    case 49:
        DoDelete();
        break;
    case 50:
        DoInsert();
        break;
    case 56:
        DoLowerCase();
        break;
    case 63:
        DoListBuiltIns();
        break;
    case 64:
        DoListPrograms();
        break;
    case 65:
        DoListGlobals();
        break;
    case 66:
        DoGetSignificantFigures();
        break;
    case 67:
        DoSetSignificantFigures();
        break;
    case 68:
        DoIgnoreEscapeKey();
        break;
    case 69:
        DoCanSpinCursor();
        break;
    case 70:
        DoMinimize();
        break;
    case 72:
        DoGetBit();
        break;
    case 73:
        DoSetBit();
        break;
    case 74:
        DoGetByte();
        break;
    case 75:
        DoSetByte();
        break;
    case 76:
        DoGetWord();
        break;
    case 77:
        DoSetWord();
        break;
    // Eight ids, 78 to 85, fall through to one call. The handler gets the id as its argument,
    // since the shared call would otherwise not show which of them was met: for 80 it is called as
    // DoNewArray(80).
    case 78:
    case 79:
    case 80:
    case 81:
    case 82:
    case 83:
    case 84:
    case 85:
        DoNewArray(currentBuiltInId);
        break;
    case 96:
        DoArrayStats();
        break;
    case 100:
        DoMergeArrays();
        break;
    case 101:
        DoSetArraySize();
        break;
    case 102:
        DoConcatArrays();
        break;
    case 103:
        DoSetArray();
        break;
    case 104:
        DoSetBoolArray();
        break;
    case 105:
        DoFillArray();
        break;
    case 106:
        DoDecimateArray();
        break;
    case 107:
        DoUnload();
        break;
    case 108:
        DoBinArray();
        break;
    case 109:
        DoDeltaArray();
        break;
    case 110:
        DoGaussianNoiseArray();
        break;
    case 111:
        DoLnArray();
        break;
    case 112:
        DoMaxArrayPoint();
        break;
    case 113:
        DoMinArrayPoint();
        break;
    case 114:
        DoAbsMaxArrayPoint();
        break;
    case 115:
        DoRandomArray();
        break;
    case 116:
        DoReverseArray();
        break;
    case 117:
        DoScaleOffsetArray();
        break;
    case 118:
        DoSmoothedFirstDerivative();
        break;
    case 119:
        DoSortArray();
        break;
    case 120:
        DoSqrtArray();
        break;
    case 121:
        DoCovarianceArray();
        break;
    case 122:
        DoBoxCarFilter();
        break;
    case 123:
        DoCalculateCurrent();
        break;
    case 124:
        DoCalculateExactCurrent();
        break;
    case 125:
        DoGaussianFilter();
        break;
    case 126:
        DoGeneralFilter();
        break;
    case 127:
        DoHighPassFilter();
        break;
    case 128:
        DoPoissonList();
        break;
    case 129:
        DoSortTwoArrays();
        break;
    case 130:
        DoReverseString();
        break;
    case 131:
        DoConvolve();
        break;
    case 132:
        DoResampleArray();
        break;
    case 133:
        DoMedianFilter();
        break;
    case 134:
        DoZeroNANs();
        break;
    case 135:
        DoBinList();
        break;
    case 136:
        DoBinomial();
        break;
    case 137:
        DoBuildGamma();
        break;
    case 138:
        DoBuildLookup();
        break;
    case 139:
        DoCalculateChi2();
        break;
    case 140:
        DoDrawSamples();
        break;
    case 141:
        DoGamma();
        break;
    case 142:
        DoIncompleteBeta();
        break;
    case 143:
        DoIncompleteGamma();
        break;
    case 144:
        DoRandomBinomialArray();
        break;
    case 145:
        DoTrimDistribution();
        break;
    case 146:
        DoEventDetection();
        break;
    case 147:
        DoFixedEventDetection();
        break;
    case 148:
        DoFindTemplateEvents();
        break;
    case 149:
        DoFindEvents();
        break;
    case 150:
        DoCorrelatedEventDetection();
        break;
    case 151:
        DoRunKineticModel();
        break;
    // The numbers jump from 151 to 201 here. Of those between, 152 to 159 are functions with cases
    // in ExecuteFunction, and 160 to 200 have a case in neither method.
    case 201:
        DoFiles();
        break;
    case 202:
        DoFilesToStringArray();
        break;
    case 203:
        DoReadLn();
        break;
    case 204:
        DoReadText(true);
        break;
    case 205:
        DoGetReadFrom();
        break;
    case 206:
        DoReadFrom();
        break;
    case 207:
        DoGetWriteTo();
        break;
    case 208:
        DoWriteTo();
        break;
    case 211:
        DoSelectOffset();
        break;
    case 212:
        DoSetSelection();
        break;
    case 213:
        DoGetSelection();
        break;
    case 214:
        DoShowSelection();
        break;
    case 215:
        DoClearText();
        break;
    // Three ids share a call that passes no argument, unlike the array group above. Which of them
    // was met is still in currentBuiltInId when the handler starts, so nothing may overwrite it
    // before the call.
    case 216:
    case 217:
    case 218:
        DoCutCopyPasteText();
        break;
    case 222:
        DoOpenAllText();
        break;
    // Ids 223 and 224 differ only in the flag given to DoClose.
    case 223:
        DoClose(true);
        break;
    case 224:
        DoClose(false);
        break;
    case 225:
        DoSave(false);
        break;
    case 226:
        DoSaveAs();
        break;
    case 227:
        DoDeleteFile();
        break;
    case 234:
        DoLock();
        break;
    case 235:
        DoUnlock();
        break;
    case 236:
        DoSaveViaDialog();
        break;
    case 244:
        DoChangeFolder();
        break;
    case 246:
        DoGetScreenSize();
        break;
    case 247:
        DoGetUsableScreenSize();
        break;
    case 248:
        DoGetWindowLocation();
        break;
    case 249:
        DoGetWindowSize();
        break;
    case 250:
        DoSetWindowLocation();
        break;
    case 251:
        DoSetWindowSize();
        break;
    case 252:
        DoGetFrontTextWindow();
        break;
    case 253:
        DoSetFrontTextWindow();
        break;
    case 254:
        DoGetFolder();
        break;
    case 255:
        DoSetFolder();
        break;
    case 256:
        DoCreateFolder();
        break;
    case 257:
        DoFitLine();
        break;
    case 258:
        DoFitExponential();
        break;
    case 259:
        DoFitExponentialPlus();
        break;
    case 260:
        DoFitDoubleExp();
        break;
    case 261:
        DoFitMultiExponential();
        break;
    case 262:
        DoPowerSpectrum();
        break;
    case 263:
        DoComplexFFT();
        break;
    // The counterpart of id 204, which calls the same handler with true. The two cases stand far
    // apart, so a change to the flag's meaning must be made in both.
    case 264:
        DoReadText(false);
        break;
    case 266:
        DoSetHomeFolder();
        break;
    case 267:
        DoSetPreferencesFolder();
        break;
    case 268:
        DoSetApplicationFolder();
        break;
    case 269:
        DoSetUpdatesEnabled();
        break;
    case 277:
        DoReadBinary();
        break;
    case 278:
        DoWriteBinary();
        break;
    case 279:
        DoReadBinaryValue();
        break;
    case 280:
        DoWriteBinaryValue();
        break;
    case 281:
        DoReadBinaryVariable();
        break;
    case 282:
        DoWriteBinaryVariable();
        break;
    case 283:
        DoCloseBinary();
        break;
    case 284:
        DoCreateBinary();
        break;
    case 285:
        DoReadFromPreferences();
        break;
    case 286:
        DoWriteToPreferences();
        break;
    // Function ids end here too when they are run as commands: 45 returns at once, and DoLength is
    // not called.
    default:
        break;
    }
}

// Yields the value of the function at the current token, trying three routes in a fixed order: the
// built-in table, then DoFunctionAssignment, then DoUserFunction. A built-in with a case returns
// directly and never meets the later two, so these see only user names and built-in ids that the
// switch leaves unanswered.
Variable Macro::ExecuteFunction()
{
    const quint16 id = currentBuiltInId;
    // A user function's token carries the user records' id, which no built-in has.
    const bool builtIn = currentCode == Token::BuiltInNumericFunction
        || currentCode == Token::BuiltInStringFunction;
    // The token's code decides, not its id: with any code but the two built-in ones, the simple
    // ranges and the switch are both passed over.
    if (builtIn) {
        if (isSimpleFunction(id))
            return DoSimpleFunction();
        // Reached only by ids outside the simple ranges. Each case returns its value itself, so
        // leaving the switch by a break means that no built-in answered and the call goes on
        // below.
        switch (id) {
        case 16:
            NoParameters();
            return makeDouble(std::numbers::pi);
        // The seed is passed by address so that the generator can update it. Ids 27 and 28 use the
        // same randomSeed, so a call of either affects what the other yields next.
        case 27:
            NoParameters();
            return makeDouble(randomNumber(&randomSeed));
        // Draws a number only for its effect on the seed and drops it; the result is the seed as
        // it stands afterwards, cast to a signed 32-bit integer. Reading the seed before the draw
        // would give the old one.
        case 28:
            NoParameters();
            randomNumber(&randomSeed);
            return makeInt(qint32(randomSeed));
        case 29:
            return DoRandomBinomial();
        case 45:
            return DoLength();
        case 46:
            return DoFind();
        case 48:
            return DoCopy();
        case 51:
            return DoConcat();
        case 52:
            return DoStringToNum();
        case 53:
            return DoNumToString();
        case 54:
            return DoPToCString();
        case 55:
            return DoCToPString();
        case 57:
            return DoTranslate();
        case 60:
            return DoMultiLineStringToStringArray();
        case 61:
            return DoGetDate();
        case 62:
            return DoGetTime();
        case 71:
            return DoLoadingPlugIns();
        case 86:
            return DoArraySize();
        case 87:
            return DoSumArray();
        // These labels cover 88 to 95 except 93, which has a handler of its own just below. The
        // order of the labels does not matter, but adding 93 to this group as well would not
        // compile, as a switch cannot hold a case twice.
        case 88:
        case 89:
        case 90:
        case 91:
        case 92:
        case 94:
        case 95:
            return DoArrayFunction();
        case 93:
            return CalcCorrelationCoefficient();
        case 98:
            return DoCopyArray();
        case 99:
            return DoCombineArrays();
        case 152:
            return DoGetKeyClicked();
        case 153:
            return DoGetKeyDown();
        case 154:
            return DoGetMouseClicked();
        case 155:
            return DoGetMouseDown();
        case 156:
            return DoVariableType();
        case 157:
            return DoExpressionType();
        case 158:
            return DoScaledShortScale();
        case 159:
            return DoScaledShortOffset();
        case 209:
            return DoEndOfFile();
        case 210:
            return DoTextLength();
        case 219:
            return DoNewText();
        case 220:
            return DoOpenText();
        case 221:
            return DoIndexOpenText();
        case 228:
            return DoNewFileName();
        case 229:
            return DoFileExists();
        case 230:
            return DoFolderExists();
        case 231:
            return DoIsATextFile();
        case 232:
            return DoIsATextWindow();
        case 233:
            return DoLaunchFile();
        case 242:
            return DoNWindows();
        case 243:
            return DoWindowTitle();
        case 245:
            return DoIndexChangeFolder();
        case 265:
            return DoCurrentTime();
        case 270:
            return DoWindowsOS();
        case 271:
            return DoBigEndian();
        // Ids 272 and 273 share one handler and differ only in the flag.
        case 272:
            return DoOpenBinary(true);
        case 273:
            return DoOpenBinary(false);
        case 274:
            return DoIndexOpenBinary();
        case 275:
            return DoBinaryTitle();
        case 276:
            return DoBinaryLength();
        // Leaves the switch without a value, so the id takes the same route as a user function. Id
        // 4 shows the whole path: it is outside the simple ranges, matches no case, breaks here
        // and goes on to DoFunctionAssignment.
        default:
            break; // tab, newline and count among them
        }
    }
    // Must come before DoUserFunction: when it reports true the call has been dealt with, and no
    // user function may be run for it. The 0.0 only fills the return value, and a caller cannot
    // tell it from a function that really yielded 0.0.
    if (DoFunctionAssignment())
        return makeDouble(0.0);
    // The last route, with no check after it: whatever it returns is the result.
    return DoUserFunction();
}
