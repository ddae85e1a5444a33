// Importing a pack file the user picked: its size is checked before anything is read (a huge
// file would freeze the page), the text is parsed, kept as a pack file and switched on.
import {
  checkPackFileSize,
  importCompanionPack,
  parseCompanionPack,
  saveCompanionOverlay,
  type CompanionOverlay,
} from '../companionData';
import { rejectionText, type Locale } from '../host';
import { type UiStrings } from '../i18n';
import { importedPackText, invalidPackText, packFileName, withPackActive } from './packManagerRules';

// What the import needs of a picked file (a browser `File`).
export interface PickedFile {
  name: string;
  size: number;
  text(): Promise<string>;
}

export interface PackFeedback {
  text: string;
  isError: boolean;
}

export async function importPackFile(file: PickedFile, overlay: CompanionOverlay, locale: Locale, t: UiStrings): Promise<PackFeedback> {
  const refusal = checkPackFileSize(file);
  if (refusal) return { text: invalidPackText(refusal, t), isError: true };
  try {
    const text = await file.text();
    const { pack, quarantined } = parseCompanionPack(text, file.name);
    if (!pack) return { text: invalidPackText(quarantined[0]?.reason, t), isError: true };
    const activated = withPackActive(overlay, pack.id);
    if (!activated) return { text: t.packsCapHint, isError: true };
    await importCompanionPack(packFileName(pack.id), text);
    if (activated !== overlay) await saveCompanionOverlay(activated);
    return { text: importedPackText(pack, locale, t), isError: false };
  } catch (reason) {
    return { text: rejectionText(reason), isError: true };
  }
}
