// The catalogues the pages choose from: the expert roles, the piano pieces and the skins.

export {
  AUTO_CYCLE_PIECE,
  findPianoPiece,
  isPianoPieceId,
  pianoPieces,
  pianoPieceTitle,
  searchPianoPieces,
  type PianoCategory,
  type PianoPiece,
} from './pianoCatalogue';
export {
  buildCustomRole,
  CUSTOM_ROLE_PALETTE,
  CUSTOM_ROLES_KEY,
  EXPERT_ROLES,
  expertRoleLabel,
  expertRoleSpec,
  expertRoleTitle,
  FALLBACK_ROLE_ID,
  findExpertRole,
  hexToRgba,
  LEGACY_CUSTOM_ROLES_KEY,
  listExpertRoles,
  loadCustomRoles,
  matchExpertRole,
  saveCustomRoles,
  type CustomExpertRole,
  type CustomRoleForm,
  type ExpertRole,
} from './expertRoles';
export {
  DEFAULT_SKIN,
  isSkinId,
  normaliseSkinId,
  PET_SKIN_STORAGE_KEY,
  readStoredSkin,
  SKIN_IDS,
  skinLabel,
  skinOptions,
  spriteSheetPath,
  storeSkin,
  type SkinId,
  type SkinOption,
} from './skins';
export { usePetSkin, type PetSkin } from './usePetSkin';
