export { PetWindowApp } from './PetWindowApp';
